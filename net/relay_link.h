// The link through a relay (relay/PROTOCOL.md): every machine reaches the
// relay, so nobody needs an open port. The room's code is the game's; the
// machine that opens the room hosts, in slot 0, and a joiner's host is that
// slot.
#pragma once

#include <memory>
#include <string>

#include "net/link.h"

namespace net {

// Opens the room `code` on the relay at `relayHostPort` (HOST[:PORT]) and
// waits up to `timeoutMs` until it is open. Null with a one-line `error`;
// `taken` says the code was in use, so another may do. With `key`, the room
// is kept: *key gets what opens it again by its code; with `reopen` too, the
// room is opened again with that key (or come back into while it is open).
std::unique_ptr<Link> OpenRelayRoom(const std::string& relayHostPort, const std::string& code, int timeoutMs,
                                    std::string* error, bool* taken, uint64_t* key = nullptr,
                                    uint64_t reopen = 0);
// Starts to join the room `code`; Up comes once the room's host is there.
std::unique_ptr<Link> JoinRelayRoom(const std::string& relayHostPort, const std::string& code,
                                    std::string* error);

}  // namespace net
