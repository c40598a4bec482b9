// The link over ENet, for a LAN or any address the machines can reach
// directly: UDP, checksummed, the host on one port.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "net/link.h"

namespace net {

// Host: listens on `port` (0 takes a free one) for up to `slots` links at once.
std::unique_ptr<Link> ListenEnet(uint16_t port, int slots, std::string* error);
// Joiner: starts to connect to the host; Up comes when it answers. `addressBad`
// says the name would not resolve, against a socket that would not open.
std::unique_ptr<Link> ConnectEnet(const std::string& address, uint16_t port, std::string* error,
                                  bool* addressBad);

}  // namespace net
