// The link through a relay (relay/PROTOCOL.md): every machine reaches the
// relay, so nobody needs an open port. The room's code is the game's; the
// machine that opens the room hosts, in slot 0, and a joiner's host is that
// slot.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "net/link.h"
#include "relay/client.h"

namespace net {

// What a room's link needs of the relay: the relay's client, or the room in
// memory that the tests drive (net/loopback_link.h).
class RoomPort {
public:
    virtual ~RoomPort() = default;
    virtual uint32_t Now() const = 0;
    // To one slot, or relay::kEveryone.
    virtual bool Send(int slot, const uint8_t* data, size_t size) = 0;
    virtual int Poll(int timeoutMs, std::vector<relay::ClientEvent>* events) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual int Slot() const = 0;
};

// The link of a machine in a room, hosting or joining.
std::unique_ptr<Link> RoomLink(std::unique_ptr<RoomPort> port, bool hosting);

// Opens the room `code` on the relay at `relayHostPort` (HOST[:PORT]) and
// waits up to `timeoutMs` until it is open. Null with a one-line `error`;
// `taken` says the code was in use, so another may do. With `key`, the room
// is kept: *key gets what opens it again by its code once it has closed;
// with `reopen` too, a closed room is opened again with that key.
std::unique_ptr<Link> OpenRelayRoom(const std::string& relayHostPort, const std::string& code, int timeoutMs,
                                    std::string* error, bool* taken, uint64_t* key = nullptr,
                                    uint64_t reopen = 0);
// Starts to join the room `code`; Up comes once the room's host is there.
std::unique_ptr<Link> JoinRelayRoom(const std::string& relayHostPort, const std::string& code,
                                    std::string* error);

}  // namespace net
