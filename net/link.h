// What a session needs of the network: datagram-sized messages to and from
// the machines at the other end, word when one comes or goes, and how long a
// round trip takes. The session never sees the transport behind it (ENet on a
// LAN, the relay, or the in-memory one the tests drive), so nothing here may
// name one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace net {

// A machine at the other end, as the link numbers them; small and never
// negative. A joiner's link has the host alone.
using PeerId = int;

struct LinkEvent {
    enum Kind { None, Up, Down, Message } kind = None;
    PeerId peer = -1;
    std::vector<uint8_t> bytes;  // Message
};

// What the link itself saw and dropped, beneath the messages.
struct LinkStats {
    long long datagrams = 0;                   // everything that arrived, wanted or not
    long long flood = 0;                       // dropped unread: too many from one address
    long long wireSent = 0, wireReceived = 0;  // bytes with the transport's own headers
};

struct RoundTrip {
    uint32_t ms = 0, variance = 0;
};

class Link {
public:
    virtual ~Link() = default;

    // Milliseconds on the link's clock; it wraps, so compare differences.
    virtual uint32_t Now() const = 0;
    // Reliable messages arrive once and in order; the others may be lost,
    // repeated by nobody, or overtaken. False if it could not be queued.
    virtual bool Send(PeerId peer, const uint8_t* data, size_t size, bool reliable) = 0;
    // Sends what is queued.
    virtual void Flush() = 0;
    // The next event, waiting up to `timeoutMs` for one; false if none came.
    virtual bool Poll(int timeoutMs, LinkEvent* event) = 0;
    // Ends the link to `peer`: at once, or once what is queued for it has
    // arrived. Either way no more events come from it here, except a Down
    // when `afterQueued` finishes.
    virtual void Close(PeerId peer, bool afterQueued) = 0;
    // The peer is a machine of the game: its silence is the session's to
    // judge, and its traffic is never held back as a flood.
    virtual void Admit(PeerId peer) = 0;
    virtual RoundTrip RoundTripOf(PeerId peer) const = 0;
    // For the logs: where it comes from ("127.0.0.1:5000").
    virtual std::string Describe(PeerId peer) const = 0;
    // Its address without the port, for limits per address; 0 if unknown.
    virtual uint64_t Origin(PeerId peer) const = 0;
    // Links not yet closed down to the end.
    virtual int OpenLinks() const = 0;
    virtual LinkStats Stats() const = 0;
    // Host: the port friends reach it on; 0 where there is none.
    virtual uint16_t Port() const { return 0; }
    // Every message arrives, in order (a stream underneath): nothing is worth
    // sending twice.
    virtual bool Lossless() const { return false; }
    // Why the link ended, when the transport said so in words; else empty.
    virtual std::string Farewell() const { return ""; }

    // Where every machine of a room reaches every other (the relay), a
    // joiner can take over when its host goes. Where the others reach this
    // machine, and the host's peer, as the roster tells it; empty where the
    // link cannot be taken over.
    virtual std::string Place() const { return ""; }
    virtual std::string PlaceOf(PeerId) const { return ""; }
    // A joiner's link: the host is now the machine at `place` (empty: whoever
    // answers). Up for peer 0 once it can be reached; Down if it is not there.
    virtual bool Follow(const std::string&) { return false; }
    // A joiner's link becomes a host's: each other machine in the room comes
    // Up as a peer of its own.
    virtual bool TakeOver() { return false; }
    // Where a relay stands between the machines it knows who is still in the
    // room: a silent peer it still holds is slow or stalled, not gone.
    virtual bool StillIn(PeerId) const { return false; }
};

}  // namespace net
