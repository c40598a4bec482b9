// A bad link for a byte stream: a joiner's connection to the relay passes
// here, late by a varying amount, and stalls now and then as a stream does
// when a segment is lost and sent again.
#pragma once

#include <cstdint>

namespace netplay {

struct TcpLinkOptions {
    uint16_t toPort = 0;  // the relay, on 127.0.0.1
    int lossPercent = 10;
    int delayMs = 200;  // each way
    int jitterMs = 50;  // each chunk's delay varies by up to this much either way
    uint32_t seed = 1;
    int lifetimeMs = 600000;
};

// Binds 127.0.0.1 on a free port, reports it through `ready`, then passes
// every connection made to it on to the relay until its lifetime ends.
// Returns 0, or 1 if it could not bind.
int RunTcpLink(const TcpLinkOptions& options, void (*ready)(uint16_t port));

}  // namespace netplay
