// Links in memory, for tests: one host end and any number of joiners' ends,
// each way with its own loss, delay and jitter from one seeded generator (the
// unreliable messages of one flush are one datagram, lost together), on a
// clock that moves only when the test says. The same seed and the same calls
// give the same deliveries, to the millisecond.
#pragma once

#include <cstdint>
#include <memory>
#include <queue>
#include <random>
#include <vector>

#include "net/link.h"
#include "relay/client.h"

namespace net {

class LoopbackNetwork {
public:
    struct Conditions {
        int lossPercent = 0;  // unreliable messages lost; reliable ones come later instead
        int delayMs = 1;      // each way
        int jitterMs = 0;     // an unreliable message's delay varies by up to this either way
    };

    explicit LoopbackNetwork(uint32_t seed) : random(seed) {}
    ~LoopbackNetwork();
    LoopbackNetwork(const LoopbackNetwork&) = delete;
    LoopbackNetwork& operator=(const LoopbackNetwork&) = delete;

    uint32_t Now() const { return now; }
    void Advance(uint32_t ms) { now += ms; }

    // The host's end; one a network. The links must not outlive the network.
    std::unique_ptr<Link> Listen();
    // A joiner's end, reaching the host's over `conditions` both ways; its
    // messages come from `origin` (an address, for the limits per address).
    // Returns the connection's number, which is also its peer id at the host.
    std::unique_ptr<Link> Connect(const Conditions& conditions, uint64_t origin = 0, int* number = nullptr);
    // Connection `number` loses everything from now on, both ways, with no
    // word to either end: a machine killed, or a cable pulled.
    void Silence(int number);
    void SetConditions(int number, const Conditions& conditions);
    // From now on, every datagram of unreliable messages on connection
    // `number` toward the host (or toward the joiner) is lost but one: the
    // one that follows the first `lost`. What that one brings is all that
    // side hears of the other's unreliable messages.
    void PassOneAfter(int number, bool towardHost, int lost);
    long long Lost() const { return lost; }

private:
    friend class LoopbackLink;
    struct Pending {
        uint32_t at = 0;
        uint64_t order = 0;
        int connection = 0;
        LinkEvent event;
    };
    struct Connection {
        Conditions conditions;
        uint64_t origin = 0;
        bool silent = false;
        bool closed[2] = {};            // by side: 0 host, 1 joiner; nothing more reaches it
        bool lingering[2] = {};         // closed after what was queued: its Down is still to come
        uint32_t lastReliable[2] = {};  // by receiving side: reliable ones arrive in order
        uint32_t roundTrip = 0;
        // By receiving side: datagrams still to lose before the one that
        // passes (-1: no such plan), and whether it has passed.
        int loseBeforePass[2] = {-1, -1};
        bool passed[2] = {};
    };
    struct Later {
        bool operator()(const Pending& a, const Pending& b) const {
            int32_t d = static_cast<int32_t>(a.at - b.at);
            return d != 0 ? d > 0 : a.order > b.order;
        }
    };
    struct End {
        bool open = false;
        std::priority_queue<Pending, std::vector<Pending>, Later> inbox;  // the soonest on top
        LinkStats stats;
    };
    // Side 0 is the host; side 1 of connection i is joiner i.
    void Deliver(int connection, int toSide, LinkEvent event, uint32_t delay, bool reliable);
    void DeliverDatagram(int connection, int toSide, std::vector<LinkEvent> events);
    End& EndOf(int connection, int side) {
        return side == 0 ? host : joiners[static_cast<size_t>(connection)];
    }
    uint32_t DelayOf(const Conditions& c, bool jitter);

    uint32_t now = 1000;
    uint64_t order = 0;
    long long lost = 0;
    std::mt19937 random;
    End host;
    std::vector<End> joiners;
    std::vector<Connection> connections;
};

}  // namespace net

namespace net {

class RoomPort;

// A relay's room in memory, for tests, on a clock that moves only when the
// test says: each machine comes in to the lowest free slot, a message between
// two arrives in order after the sender's delay and the receiver's, and a
// machine that goes is heard of as Left, as the relay tells it.
class LoopbackRoom {
public:
    LoopbackRoom() = default;
    ~LoopbackRoom();
    LoopbackRoom(const LoopbackRoom&) = delete;
    LoopbackRoom& operator=(const LoopbackRoom&) = delete;

    uint32_t Now() const { return now; }
    // Moves the clock; a machine silent for the relay's idle timeout is let go.
    void Advance(uint32_t ms);
    void SetIdleTimeout(uint32_t ms) { idleTimeoutMs = ms; }

    // A machine's way in: `open` for the machine that opens the room. Its
    // number names it to Kill and Silence. The ports must not outlive the room.
    std::unique_ptr<RoomPort> Enter(bool open, int delayMs, int* number = nullptr);
    // The machine is gone, as a killed program's socket is: the others hear Left.
    void Kill(int number);
    // The same, and what it sent that has not arrived yet is lost with it
    // (the power cut, not the program killed): the others may differ in what
    // they have of it.
    void Cut(int number);
    // Nothing more comes from or to it, and the room does not notice until
    // the relay's idle timeout (a link that went quiet): then the others hear Left.
    void Silence(int number);
    int SlotOf(int number) const;

private:
    friend class LoopbackRoomPort;
    struct Due {
        uint32_t at = 0;
        uint64_t order = 0;
        relay::ClientEvent event;
    };
    struct Member {
        int slot = -1;
        int delayMs = 1;
        bool gone = false, silent = false, opened = false, closed = false;
        uint32_t silentSince = 0;
        std::vector<Due> inbox;  // in order of `at`, then of sending
    };
    void Deliver(int to, uint32_t delay, relay::ClientEvent event);
    void Leave(int number, bool politely);
    int MemberAt(int slot) const;

    uint32_t now = 1000;
    uint32_t idleTimeoutMs = 60000;  // as the relay's default
    uint64_t order = 0;
    std::vector<Member> members;
};

}  // namespace net
