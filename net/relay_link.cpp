#include "net/relay_link.h"

#include <chrono>
#include <deque>
#include <vector>

#include "relay/envelope.h"

namespace net {
namespace {

// What one relay message carries: any number of items, each a kind byte, a
// two-byte length and its bytes. Several of the session's messages to one
// machine go as one relay message, so a frame's worth costs one of the
// relay's per-second allowance, and the link's own round-trip pings ride along.
// A host's first message to each machine starts with a Hosting item: a
// joiner that does not know which slot hosts takes the first that says so.
enum Item : uint8_t { Session = 0, Ping = 1, Pong = 2, Hosting = 3 };
constexpr size_t kMostPayload = 1024;
constexpr uint32_t kPingEveryMs = 500;

uint32_t Milliseconds() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The relay's client as a room's port, on the steady clock.
class ClientPort final : public RoomPort {
public:
    bool Connect(const std::string& where, const std::string& code, relay::Mode mode, uint64_t key,
                 std::string* error) {
        return client.Connect(where, code, static_cast<int>(mode), key, error);
    }
    uint32_t Now() const override { return Milliseconds(); }
    bool Send(int slot, const uint8_t* data, size_t size) override { return client.Send(slot, data, size); }
    int Poll(int timeoutMs, std::vector<relay::ClientEvent>* events) override {
        return client.Poll(timeoutMs, events);
    }
    void Close() override { client.Close(); }
    bool IsOpen() const override { return client.IsOpen(); }
    int Slot() const override { return client.Slot(); }

private:
    relay::Client client;
};

class RelayLink final : public Link {
public:
    RelayLink(std::unique_ptr<RoomPort> port, bool hosting) : port(std::move(port)), hosting(hosting) {}

    // Until the room is open, or the relay said no; false with its words.
    bool WaitOpen(int timeoutMs, std::string* error, int* closeCode) {
        uint32_t deadline = Now() + static_cast<uint32_t>(timeoutMs);
        while (!port->IsOpen() && !closed && static_cast<int32_t>(deadline - Now()) > 0) Gather(20);
        if (port->IsOpen())
            return true;
        *closeCode = lastCode;
        *error = closed ? words : "the relay did not answer in time";
        return false;
    }

    uint32_t Now() const override { return port->Now(); }
    uint64_t key = 0;  // the room's, when it is kept

    bool Send(PeerId peer, const uint8_t* data, size_t size, bool) override {
        if (!Up(peer) || size + 3 > kMostPayload)
            return false;
        Put(peer, Session, data, size);
        return true;
    }

    void Flush() override {
        uint32_t now = Now();
        for (int s = 0; s < 4; ++s) {
            if (!Up(s))
                continue;
            // No stamp to a host not yet known: whoever answers would sort it.
            if (now - peers[s].lastPing >= kPingEveryMs && (hosting || hostSlot >= 0)) {
                uint8_t stamp[4] = {static_cast<uint8_t>(now), static_cast<uint8_t>(now >> 8),
                                    static_cast<uint8_t>(now >> 16), static_cast<uint8_t>(now >> 24)};
                Put(s, Ping, stamp, 4);
                peers[s].lastPing = now;
            }
            Ship(s);
        }
    }

    bool Poll(int timeoutMs, LinkEvent* out) override {
        if (ready.empty())
            Gather(timeoutMs < 0 ? 0 : timeoutMs);
        if (ready.empty())
            return false;
        *out = std::move(ready.front());
        ready.pop_front();
        return true;
    }

    void Close(PeerId peer, bool afterQueued) override {
        if (peer < 0 || peer > 3)
            return;
        if (afterQueued)
            Ship(peer);
        if (!hosting) {
            // The joiner's one link is its connection to the room.
            port->Close();
            for (auto& p : peers) p.up = false;
            return;
        }
        // The relay seats whoever comes; the host can only stop listening.
        peers[peer].up = false;
        peers[peer].ignored = true;
    }

    void Admit(PeerId) override {}

    RoundTrip RoundTripOf(PeerId peer) const override {
        if (peer < 0 || peer > 3)
            return {};
        return {peers[peer].rtt, peers[peer].rttVariance};
    }

    std::string Describe(PeerId peer) const override {
        return "relay slot " + std::to_string(hosting ? peer : hostSlot);
    }
    // The relay tells no addresses; each slot counts as one of its own.
    uint64_t Origin(PeerId peer) const override { return static_cast<uint64_t>(peer) + 1; }

    int OpenLinks() const override {
        if (!hosting)  // until the relay has the goodbye
            return closed ? 0 : 1;
        int open = 0;
        for (const auto& p : peers) open += p.up ? 1 : 0;
        return open;
    }

    std::string Farewell() const override { return words; }
    bool Lossless() const override { return true; }

    LinkStats Stats() const override { return stats; }

    std::string Place() const override { return port->Slot() >= 0 ? std::to_string(port->Slot()) : ""; }
    std::string PlaceOf(PeerId peer) const override {
        int slot = hosting ? peer : hostSlot;
        return slot >= 0 && slot <= 3 ? std::to_string(slot) : "";
    }

    bool Follow(const std::string& place) override {
        if (hosting || closed)
            return false;
        int slot = -1;
        if (!place.empty()) {
            if (place.size() != 1 || place[0] < '0' || place[0] > '3')
                return false;
            slot = place[0] - '0';
        }
        // The host we had is gone already, as the session judged it: no word of it.
        hostSlot = slot;
        peers[0] = Peer();
        bool reachable = slot >= 0 ? slot != port->Slot() && inRoom[slot] : Others() != 0;
        if (!port->IsOpen())
            return true;  // Up, or Down, once the relay has let us in
        peers[0].up = reachable;
        Raise(reachable ? LinkEvent::Up : LinkEvent::Down, 0);
        return true;
    }

    bool StillIn(PeerId peer) const override {
        int slot = hosting ? peer : (peer == 0 ? hostSlot : -1);
        return port->IsOpen() && slot >= 0 && slot < 4 && slot != port->Slot() && inRoom[slot];
    }

    bool TakeOver() override {
        if (hosting || closed || !port->IsOpen())
            return false;
        hosting = true;
        hostSlot = -1;
        for (int s = 0; s < 4; ++s) {
            peers[s] = Peer();
            if (s != port->Slot() && inRoom[s]) {
                peers[s].up = true;
                Raise(LinkEvent::Up, s);
            }
        }
        return true;
    }

private:
    struct Peer {
        bool up = false;
        bool ignored = false;  // closed here while still in the room
        std::vector<uint8_t> outgoing;
        uint32_t lastPing = 0;
        uint32_t rtt = 0, rttVariance = 0;
        bool measured = false;
        bool announced = false;  // a host's Hosting item has gone to it
    };

    bool Up(PeerId peer) const { return peer >= 0 && peer <= 3 && peers[peer].up; }

    unsigned Others() const {
        unsigned mask = 0;
        for (int s = 0; s < 4; ++s)
            if (inRoom[s] && s != port->Slot())
                mask |= 1u << s;
        return mask;
    }

    void Put(PeerId peer, Item kind, const uint8_t* data, size_t size) {
        auto& out = peers[peer].outgoing;
        if (out.size() + 3 + size > kMostPayload)
            Ship(peer);
        if (hosting && !peers[peer].announced) {
            out.insert(out.end(), {Hosting, 0, 0});
            peers[peer].announced = true;
        }
        out.push_back(kind);
        out.push_back(static_cast<uint8_t>(size));
        out.push_back(static_cast<uint8_t>(size >> 8));
        out.insert(out.end(), data, data + size);
    }

    void Ship(PeerId peer) {
        auto& out = peers[peer].outgoing;
        if (out.empty())
            return;
        // A joiner's peer 0 is its host's slot: until a host has answered,
        // everyone in the room hears it, and only a host answers.
        int slot = hosting ? peer : (hostSlot >= 0 ? hostSlot : relay::kEveryone);
        if (port->Send(slot, out.data(), out.size())) {
            ++stats.datagrams;  // counted as sent here; the relay's own envelope is two bytes more
            stats.wireSent += static_cast<long long>(out.size() + 2);
        }
        out.clear();
    }

    void Gather(int timeoutMs) {
        events.clear();
        port->Poll(timeoutMs, &events);
        for (relay::ClientEvent& e : events) Take(e);
        Settle();
    }

    void Raise(LinkEvent::Kind kind, PeerId peer) {
        LinkEvent e;
        e.kind = kind;
        e.peer = peer;
        ready.push_back(std::move(e));
    }

    // The session sees slots as peers at the host; a joiner sees its host alone.
    PeerId PeerOf(int slot, const std::vector<uint8_t>& bytes) {
        if (slot < 0 || slot > 3)
            return -1;
        if (hosting)
            return slot == port->Slot() ? -1 : slot;
        if (hostSlot < 0 && !bytes.empty() && bytes[0] == Hosting)
            hostSlot = slot;
        return slot == hostSlot ? 0 : -1;
    }

    void Take(relay::ClientEvent& e) {
        switch (e.kind) {
            case relay::ClientEvent::Opened:
                return;
            case relay::ClientEvent::Keyed:
                key = e.key;
                return;
            case relay::ClientEvent::Joined: {
                if (e.slot < 0 || e.slot > 3)
                    return;
                inRoom[e.slot] = true;
                if (hosting && e.slot != port->Slot()) {
                    peers[e.slot] = Peer();
                    peers[e.slot].up = true;
                    Raise(LinkEvent::Up, e.slot);
                }
                return;
            }
            case relay::ClientEvent::Left: {
                if (e.slot < 0 || e.slot > 3)
                    return;
                inRoom[e.slot] = false;
                PeerId p = hosting ? e.slot : (e.slot == hostSlot ? 0 : -1);
                if (p < 0)
                    return;
                bool was = peers[p].up;
                peers[p].up = false;
                peers[p].ignored = false;
                if (was)
                    Raise(LinkEvent::Down, p);
                return;
            }
            case relay::ClientEvent::Message: {
                stats.wireReceived += static_cast<long long>(e.bytes.size() + 2);
                PeerId p = PeerOf(e.slot, e.bytes);
                if (p < 0 || !peers[p].up)
                    return;
                Unpack(p, e.bytes);
                return;
            }
            case relay::ClientEvent::Closed:
                closed = true;
                words = e.reason;
                lastCode = e.code;
                for (int s = 0; s < 4; ++s) {
                    if (peers[s].up || (!hosting && s == 0 && !opened)) {
                        // A joiner the relay turned away hears so at once.
                        peers[s].up = false;
                        Raise(LinkEvent::Down, s);
                    }
                }
                opened = true;
                return;
        }
    }

    // After the relay's welcome and its list of who is in: a joiner's host
    // is up, or there is nobody to host.
    void Settle() {
        if (hosting || opened || !port->IsOpen())
            return;
        opened = true;
        bool reachable = hostSlot >= 0 ? inRoom[hostSlot] : Others() != 0;
        peers[0] = Peer();
        peers[0].up = reachable;
        if (!reachable)
            words = "nobody else is in that room";
        Raise(reachable ? LinkEvent::Up : LinkEvent::Down, 0);
    }

    void Unpack(PeerId p, const std::vector<uint8_t>& bytes) {
        size_t at = 0;
        while (at + 3 <= bytes.size()) {
            uint8_t kind = bytes[at];
            size_t size = bytes[at + 1] | static_cast<size_t>(bytes[at + 2]) << 8;
            at += 3;
            if (at + size > bytes.size())
                break;  // cut short: the rest is no message of ours
            const uint8_t* data = bytes.data() + at;
            at += size;
            if (kind == Session) {
                ++stats.datagrams;
                LinkEvent e;
                e.kind = LinkEvent::Message;
                e.peer = p;
                e.bytes.assign(data, data + size);
                ready.push_back(std::move(e));
            } else if (kind == Ping && size == 4) {
                Put(p, Pong, data, 4);
            } else if (kind == Pong && size == 4) {
                uint32_t sent = data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24;
                uint32_t sample = Now() - sent;
                if (sample > 60000)
                    continue;  // no stamp of ours
                Peer& peer = peers[p];
                if (!peer.measured) {
                    peer.rtt = sample;
                    peer.rttVariance = sample / 2;
                    peer.measured = true;
                } else {
                    // As TCP smooths its own: an eighth of each new sample, a quarter of its spread.
                    uint32_t diff = sample > peer.rtt ? sample - peer.rtt : peer.rtt - sample;
                    peer.rttVariance = (3 * peer.rttVariance + diff) / 4;
                    peer.rtt = (7 * peer.rtt + sample) / 8;
                }
            }
        }
    }

    std::unique_ptr<RoomPort> port;
    bool hosting;
    int hostSlot = -1;    // a joiner's host; -1: whoever answers first
    bool opened = false;  // a joiner has heard whether its host is in
    bool inRoom[4] = {};
    Peer peers[4];
    std::vector<relay::ClientEvent> events;
    std::deque<LinkEvent> ready;
    bool closed = false;
    std::string words;
    int lastCode = 0;
    LinkStats stats;
};

}  // namespace

std::unique_ptr<Link> RoomLink(std::unique_ptr<RoomPort> port, bool hosting) {
    return std::make_unique<RelayLink>(std::move(port), hosting);
}

std::unique_ptr<Link> OpenRelayRoom(const std::string& where, const std::string& code, int timeoutMs,
                                    std::string* error, bool* taken, uint64_t* key, uint64_t reopen) {
    *taken = false;
    auto port = std::make_unique<ClientPort>();
    const relay::Mode mode = key == nullptr ? relay::Mode::Open
                             : reopen != 0  ? relay::Mode::Reopen
                                            : relay::Mode::Keep;
    if (!port->Connect(where, code, mode, reopen, error))
        return nullptr;
    auto link = std::make_unique<RelayLink>(std::move(port), true);
    int closeCode = 0;
    if (!link->WaitOpen(timeoutMs, error, &closeCode)) {
        *taken = closeCode == 4001;
        return nullptr;
    }
    if (key != nullptr)
        *key = link->key;
    return link;
}

std::unique_ptr<Link> JoinRelayRoom(const std::string& where, const std::string& code, std::string* error) {
    auto port = std::make_unique<ClientPort>();
    if (!port->Connect(where, code, relay::Mode::Join, 0, error))
        return nullptr;
    return std::make_unique<RelayLink>(std::move(port), false);
}

}  // namespace net
