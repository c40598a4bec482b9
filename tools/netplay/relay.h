// A bad link of our own on loopback: every datagram between one joiner and
// the host passes here, and some are lost, all are late, by varying amounts
// (so some overtake others).
#pragma once

#include <cstdint>

namespace netplay {

struct RelayOptions {
    uint16_t hostPort = 0;  // the host, on 127.0.0.1
    int lossPercent = 10;
    int delayMs = 200;  // each way
    int jitterMs = 50;  // each datagram's delay varies by up to this much either way
    uint32_t seed = 1;
    int lifetimeMs = 600000;  // tumblewick-netplay gives it the game's deadline and a little more
};

// Binds 127.0.0.1 on a free port, reports it through `ready`, then relays
// until its lifetime ends. Returns 0, or 1 if it could not bind.
int RunRelay(const RelayOptions& options, void (*ready)(uint16_t port));

}  // namespace netplay
