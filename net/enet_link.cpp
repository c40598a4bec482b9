/*
 * Carries messages over one ENet host, which either listens with several peer slots or belongs to
 * a joiner and has one. ListenEnet and ConnectEnet create the host and hand it to an EnetLink,
 * which owns it from then on. Poll drives ENet, which calls Intercept on each datagram before
 * parsing it, and turns ENet's events into LinkEvents. A PeerId is the index of a slot in ENet's
 * peer array and in `admitted`. Intercept finds its link through the unlocked `live` list, so the
 * links have to be used from one thread.
 */
#include "net/enet_link.h"

#include <enet/enet.h>

#include <cstdlib>
#include <vector>

namespace net {
namespace {

constexpr int kFloodPerSecond = 400;  // datagrams a second from one address before we drop
constexpr int kSources = 32;          // addresses the flood limit remembers at once
// One channel carries everything; ordering is asked of each message.
constexpr uint8_t kChannel = 0;

// The first call decides for the whole process: a failed start is remembered too and not tried
// again.
bool EnetReady() {
    static bool ready = [] {
        if (enet_initialize() != 0)
            return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    return ready;
}

class EnetLink;
// ENet's intercept carries no user pointer: the live links, by their host.
std::vector<EnetLink*> live;

class EnetLink final : public Link {
public:
    EnetLink(ENetHost* host, bool listening) : enet(host), listening(listening) {
        // Both ends must use the same checksum, since ENet puts it in the datagram and drops what
        // does not match.
        enet->checksum = enet_crc32;
        enet->intercept = &EnetLink::Intercept;
        live.push_back(this);
        admitted.assign(enet->peerCount, false);
    }
    // Leaves `live` before the host is destroyed, so Intercept cannot find a dead link.
    // enet_host_destroy sends no farewell; a peer that should hear of it needs Close first.
    ~EnetLink() override {
        for (size_t i = 0; i < live.size(); ++i)
            if (live[i] == this)
                live.erase(live.begin() + static_cast<long>(i));
        enet_host_destroy(enet);
    }

    // Only starts the handshake on one channel; success shows later as an Up event from Poll.
    ENetPeer* Connect(const ENetAddress& address) { return enet_host_connect(enet, &address, 1, 0); }

    uint32_t Now() const override { return enet_time_get(); }

    // Queues a copy of the data for a connected peer. It leaves with the next Flush, or with a
    // Poll whose timeout is not negative.
    bool Send(PeerId peer, const uint8_t* data, size_t size, bool reliable) override {
        ENetPeer* p = PeerAt(peer);
        if (p == nullptr || p->state != ENET_PEER_STATE_CONNECTED)
            return false;
        // Unreliable ones go unsequenced: the session resends at a steady pace
        // of its own, where ENet's resends would back off for seconds.
        ENetPacket* packet = enet_packet_create(
            data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
        // ENet takes the packet over only when the send succeeds; otherwise it is still ours to
        // free.
        if (enet_peer_send(p, kChannel, packet) != 0) {
            enet_packet_destroy(packet);
            return false;
        }
        return true;
    }

    void Flush() override { enet_host_flush(enet); }

    bool Poll(int timeoutMs, LinkEvent* out) override {
        ENetEvent event;
        // A negative timeout takes only events already queued and leaves the socket alone; 0
        // services the socket without waiting. An error and no event both come back as false.
        int got = timeoutMs < 0 ? enet_host_check_events(enet, &event)
                                : enet_host_service(enet, &event, static_cast<enet_uint32>(timeoutMs));
        if (got <= 0)
            return false;
        // The distance from the array's start is the slot: peers + 3 gives 3. ENet reuses slots,
        // so an id names a machine only between its Up and its end.
        out->peer = static_cast<PeerId>(event.peer - enet->peers);
        out->bytes.clear();
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                out->kind = LinkEvent::Up;
                // A newcomer in a reused slot must not inherit the exemption from the flood limit.
                admitted[static_cast<size_t>(out->peer)] = false;
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                out->kind = LinkEvent::Message;
                out->bytes.assign(event.packet->data, event.packet->data + event.packet->dataLength);
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                out->kind = LinkEvent::Down;
                admitted[static_cast<size_t>(out->peer)] = false;
                break;
            default:
                out->kind = LinkEvent::None;
        }
        return true;
    }

    // For a connected peer, the later form lets queued messages go out and ends in a Down event.
    // The immediate one sends a single notice and resets the slot without any event, so the caller
    // has to do its own clearing up.
    void Close(PeerId peer, bool afterQueued) override {
        ENetPeer* p = PeerAt(peer);
        if (p == nullptr)
            return;
        admitted[static_cast<size_t>(peer)] = false;
        if (afterQueued)
            enet_peer_disconnect_later(p, 0);
        else
            enet_peer_disconnect_now(p, 0);
    }

    // HostSession calls this once a hello or a resume has passed its checks. From then on
    // Intercept lets this peer's address and port through uncounted, and ENet waits an hour
    // (3600000 ms) for an acknowledgement.
    void Admit(PeerId peer) override {
        ENetPeer* p = PeerAt(peer);
        if (p == nullptr)
            return;
        admitted[static_cast<size_t>(peer)] = true;
        // Once in the game ENet itself never gives a link up (the session's
        // silence does), and never holds back an unsequenced message when the
        // round trip grows: its throttle would drop them before they leave.
        enet_peer_timeout(p, 1024, 3600000, 3600000);
        // The call also sends these values to the other end, so one side's call sets both
        // directions.
        enet_peer_throttle_configure(p, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                     ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
    }

    RoundTrip RoundTripOf(PeerId peer) const override {
        const ENetPeer* p = PeerAt(peer);
        if (p == nullptr)
            return {};
        return {p->roundTripTime, p->roundTripTimeVariance};
    }

    std::string Describe(PeerId peer) const override {
        const ENetPeer* p = PeerAt(peer);
        if (p == nullptr)
            return "?";
        char ip[64] = "?";
        enet_address_get_host_ip(&p->address, ip, sizeof ip);
        return std::string(ip) + ":" + std::to_string(p->address.port);
    }

    // One is added so that 0 can mean no such peer. The port is left out: HostSession counts the
    // links that one address holds before showing a code.
    uint64_t Origin(PeerId peer) const override {
        const ENetPeer* p = PeerAt(peer);
        return p == nullptr ? 0 : static_cast<uint64_t>(p->address.host) + 1;
    }

    // Slots still connecting or closing count too, which lets HostSession::Finish wait until its
    // goodbyes are through.
    int OpenLinks() const override {
        int open = 0;
        for (size_t i = 0; i < enet->peerCount; ++i)
            open += enet->peers[i].state != ENET_PEER_STATE_DISCONNECTED ? 1 : 0;
        return open;
    }

    LinkStats Stats() const override {
        LinkStats s = stats;
        s.wireSent = enet->totalSentData;
        s.wireReceived = enet->totalReceivedData;
        return s;
    }

    uint16_t Port() const override {
        if (!listening)
            return 0;
        if (enet->address.port != 0)
            return enet->address.port;
        // ENet leaves a port it let the system choose unread.
        ENetAddress bound;
        return enet_socket_get_address(enet->socket, &bound) == 0 ? bound.port : 0;
    }

private:
    // Checks the range only: a slot exists while nobody is in it, so callers that need a live peer
    // look at its state.
    ENetPeer* PeerAt(PeerId peer) const {
        if (peer < 0 || static_cast<size_t>(peer) >= enet->peerCount)
            return nullptr;
        return &enet->peers[peer];
    }

    // A token count per sending address (whatever its port) and second: a
    // flood is dropped before ENet spends anything on it.
    static int Intercept(ENetHost* host, ENetEvent*) {
        // Returning 0 lets ENet go on with the datagram; 1 tells it the datagram is dealt with,
        // which drops it.
        EnetLink* self = nullptr;
        for (EnetLink* l : live)
            if (l->enet == host)
                self = l;
        if (self == nullptr)
            return 0;
        ++self->stats.datagrams;
        const ENetAddress& from = host->receivedAddress;
        // The machines of the game are never held back.
        for (size_t i = 0; i < host->peerCount; ++i) {
            const ENetPeer& p = host->peers[i];
            // A joiner has the host as its only peer, so there being connected is enough; a
            // listening link also asks for admission. The port must match as well, so another
            // program at the same address is still counted.
            if ((self->admitted[i] || !self->listening) && p.state == ENET_PEER_STATE_CONNECTED &&
                p.address.host == from.host && p.address.port == from.port)
                return 0;
        }
        uint32_t now = enet_time_get();
        Source* slot = nullptr;
        Source* oldest = &self->sources[0];
        for (Source& src : self->sources) {
            if (src.address == from.host) {
                slot = &src;
                break;
            }
            // Remembers the slot with the earliest window, to be given up if the address is new.
            // Unused slots start at 0 and so go first; a 33rd address pushes out an older one
            // along with its count.
            if (src.windowStart < oldest->windowStart)
                oldest = &src;
        }
        if (slot == nullptr) {
            slot = oldest;
            *slot = Source{from.host, now, 0};
        }
        // Unsigned subtraction holds when the millisecond clock wraps: from 0xFFFFFF00 to 0x2E8 is
        // 1000, so a new window starts.
        if (now - slot->windowStart >= 1000) {
            slot->windowStart = now;
            slot->count = 0;
        }
        // In one window the 400th datagram passes and the 401st is dropped. Dropped ones do not
        // lengthen the window, so the address gets through again a second after it began.
        if (++slot->count > kFloodPerSecond) {
            ++self->stats.flood;
            return 1;
        }
        return 0;
    }

    struct Source {
        uint32_t address = 0;
        uint32_t windowStart = 0;
        int count = 0;
    };

    ENetHost* enet;
    bool listening;
    std::vector<bool> admitted;
    Source sources[kSources];
    LinkStats stats;
};

}  // namespace

std::unique_ptr<Link> ListenEnet(uint16_t port, int slots, std::string* error) {
    if (!EnetReady()) {
        *error = "the network library would not start";
        return nullptr;
    }
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = port;
    // One channel, and the two zeros set no bandwidth limit either way.
    ENetHost* host = enet_host_create(&address, static_cast<size_t>(slots), 1, 0, 0);
    if (host == nullptr) {
        *error = "cannot host on port " + std::to_string(port) + " (is it in use?)";
        return nullptr;
    }
    return std::make_unique<EnetLink>(host, true);
}

// The name lookup may block the caller. A link returned here has only begun to connect.
std::unique_ptr<Link> ConnectEnet(const std::string& name, uint16_t port, std::string* error,
                                  bool* addressBad) {
    *addressBad = false;
    if (!EnetReady()) {
        *error = "the network library would not start";
        return nullptr;
    }
    ENetAddress address;
    if (enet_address_set_host(&address, name.c_str()) != 0) {
        *error = "cannot find the host '" + name + "'";
        *addressBad = true;
        return nullptr;
    }
    address.port = port;
    // Without an address of its own the host takes no incoming connections; its single slot is for
    // the one outgoing link.
    ENetHost* host = enet_host_create(nullptr, 1, 1, 0, 0);
    if (host == nullptr) {
        *error = "cannot open a network socket";
        return nullptr;
    }
    // The link owns the host from here, so the early return below also destroys it.
    auto link = std::make_unique<EnetLink>(host, false);
    if (link->Connect(address) == nullptr) {
        *error = "cannot reach " + name;
        return nullptr;
    }
    return link;
}

}  // namespace net
