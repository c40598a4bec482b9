#include "net/relay_link.h"

#include <chrono>
#include <deque>
#include <vector>

#include "relay/client.h"
#include "relay/envelope.h"

namespace net {
namespace {

// What one relay message carries: any number of items, each a kind byte, a
// two-byte length and its bytes. Several of the session's messages to one
// machine go as one relay message, so a frame's worth costs one of the
// relay's per-second allowance, and the link's own round-trip pings ride along.
enum Item : uint8_t { Session = 0, Ping = 1, Pong = 2 };
constexpr size_t kMostPayload = 1024;
constexpr uint32_t kPingEveryMs = 500;

uint32_t Milliseconds() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

class RelayLink final : public Link {
public:
    explicit RelayLink(bool hosting) : hosting(hosting) {}

    bool Connect(const std::string& where, const std::string& code, bool open, std::string* error) {
        return client.Connect(where, code, open, error);
    }
    bool Connect(const std::string& where, const std::string& code, int mode, uint64_t with,
                 std::string* error) {
        return client.Connect(where, code, mode, with, error);
    }

    // Until the room is open, or the relay said no; false with its words.
    bool WaitOpen(int timeoutMs, std::string* error, int* closeCode) {
        uint32_t deadline = Milliseconds() + static_cast<uint32_t>(timeoutMs);
        while (!client.IsOpen() && !closed && static_cast<int32_t>(deadline - Milliseconds()) > 0) Gather(20);
        if (client.IsOpen())
            return true;
        *closeCode = lastCode;
        *error = closed ? words : "the relay did not answer in time";
        return false;
    }

    uint32_t Now() const override { return Milliseconds(); }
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
            if (now - peers[s].lastPing >= kPingEveryMs) {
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
            client.Close();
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

    std::string Describe(PeerId peer) const override { return "relay slot " + std::to_string(peer); }
    // The relay tells no addresses; each slot counts as one of its own.
    uint64_t Origin(PeerId peer) const override { return static_cast<uint64_t>(peer) + 1; }

    int OpenLinks() const override {
        if (!hosting)  // until the relay has the goodbye
            return closed ? 0 : 1;
        int open = 0;
        for (const auto& p : peers) open += p.up ? 1 : 0;
        return open;
    }

    std::string Farewell() const override { return closed ? words : ""; }
    bool Lossless() const override { return true; }

    LinkStats Stats() const override { return stats; }

private:
    struct Peer {
        bool up = false;
        bool ignored = false;  // closed here while still in the room
        std::vector<uint8_t> outgoing;
        uint32_t lastPing = 0;
        uint32_t rtt = 0, rttVariance = 0;
        bool measured = false;
    };

    // The joiner's one peer is the host: slot 0 of the room, as peer 0.
    static constexpr int kHostSlot = 0;

    bool Up(PeerId peer) const { return peer >= 0 && peer <= 3 && peers[peer].up; }

    void Put(PeerId peer, Item kind, const uint8_t* data, size_t size) {
        auto& out = peers[peer].outgoing;
        if (out.size() + 3 + size > kMostPayload)
            Ship(peer);
        out.push_back(kind);
        out.push_back(static_cast<uint8_t>(size));
        out.push_back(static_cast<uint8_t>(size >> 8));
        out.insert(out.end(), data, data + size);
    }

    void Ship(PeerId peer) {
        auto& out = peers[peer].outgoing;
        if (out.empty())
            return;
        // A joiner's peer 0 is the host's slot; the host's peers are slots.
        int slot = hosting ? peer : kHostSlot;
        if (client.Send(slot, out.data(), out.size())) {
            ++stats.datagrams;  // counted as sent here; the relay's own envelope is two bytes more
            stats.wireSent += static_cast<long long>(out.size() + 2);
        }
        out.clear();
    }

    void Gather(int timeoutMs) {
        events.clear();
        client.Poll(timeoutMs, &events);
        for (relay::ClientEvent& e : events) Take(e);
    }

    void Raise(LinkEvent::Kind kind, PeerId peer) {
        LinkEvent e;
        e.kind = kind;
        e.peer = peer;
        ready.push_back(std::move(e));
    }

    void Take(relay::ClientEvent& e) {
        // The session sees slots as peers at the host; a joiner sees the host alone.
        auto peerOf = [&](int slot) { return hosting ? slot : (slot == kHostSlot ? 0 : -1); };
        switch (e.kind) {
            case relay::ClientEvent::Opened:
                return;
            case relay::ClientEvent::Keyed:
                key = e.key;
                return;
            case relay::ClientEvent::Joined: {
                PeerId p = peerOf(e.slot);
                if (p < 0 || (hosting && e.slot == client.Slot()))
                    return;
                peers[p] = Peer();
                peers[p].up = true;
                Raise(LinkEvent::Up, p);
                return;
            }
            case relay::ClientEvent::Left: {
                PeerId p = peerOf(e.slot);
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
                PeerId p = peerOf(e.slot);
                stats.wireReceived += static_cast<long long>(e.bytes.size() + 2);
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
                    if (peers[s].up) {
                        peers[s].up = false;
                        Raise(LinkEvent::Down, s);
                    }
                }
                return;
        }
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

    relay::Client client;
    bool hosting;
    Peer peers[4];
    std::vector<relay::ClientEvent> events;
    std::deque<LinkEvent> ready;
    bool closed = false;
    std::string words;
    int lastCode = 0;
    LinkStats stats;
};

}  // namespace

std::unique_ptr<Link> OpenRelayRoom(const std::string& where, const std::string& code, int timeoutMs,
                                    std::string* error, bool* taken, uint64_t* key, uint64_t reopen) {
    *taken = false;
    auto link = std::make_unique<RelayLink>(true);
    const relay::Mode mode = key == nullptr ? relay::Mode::Open
                             : reopen != 0  ? relay::Mode::Reopen
                                            : relay::Mode::Keep;
    if (!link->Connect(where, code, static_cast<int>(mode), reopen, error))
        return nullptr;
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
    auto link = std::make_unique<RelayLink>(false);
    if (!link->Connect(where, code, false, error))
        return nullptr;
    return link;
}

}  // namespace net
