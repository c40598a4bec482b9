/*
 * Takes UDP datagrams in on two loopback sockets, front facing the joiner and back facing the
 * host, and sends each one on through the opposite socket after a random delay, or drops it. A
 * queue ordered by due time sits between receiving and sending, so a datagram with a short delay
 * can leave before one that arrived earlier. A single thread runs the whole loop: wait, receive,
 * queue, send what is due, until the lifetime ends.
 */
#include "tools/netplay/relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <queue>
#include <random>
#include <vector>

namespace netplay {
namespace {

using Clock = std::chrono::steady_clock;

// Ordered by due time alone. With std::greater the priority queue keeps the earliest due datagram
// on top.
struct Datagram {
    Clock::time_point due;
    bool toHost;
    std::vector<uint8_t> bytes;
    bool operator>(const Datagram& other) const { return due > other.due; }
};

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

}  // namespace

int RunRelay(const RelayOptions& o, void (*ready)(uint16_t port)) {
    int front = socket(AF_INET, SOCK_DGRAM, 0);
    int back = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in any = Loopback(0);
    if (front < 0 || back < 0 || bind(front, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
        bind(back, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0)
        return 1;
    socklen_t length = sizeof any;
    getsockname(front, reinterpret_cast<sockaddr*>(&any), &length);
    ready(ntohs(any.sin_port));

    sockaddr_in host = Loopback(o.hostPort);
    sockaddr_in joiner{};
    bool haveJoiner = false;
    std::mt19937 random(o.seed);
    std::priority_queue<Datagram, std::vector<Datagram>, std::greater<Datagram>> waiting;
    auto end = Clock::now() + std::chrono::milliseconds(o.lifetimeMs);
    uint8_t buffer[65536];
    while (Clock::now() < end) {
        int timeout = 50;
        if (!waiting.empty()) {
            auto wait =
                std::chrono::duration_cast<std::chrono::milliseconds>(waiting.top().due - Clock::now())
                    .count();
            // A negative timeout would make poll wait without limit, so an overdue datagram gives
            // 0. The cap of 50 ms lets the loop check its lifetime even when nothing arrives.
            timeout = wait < 0 ? 0 : (wait < 50 ? static_cast<int>(wait) : 50);
        }
        pollfd fds[2] = {{front, POLLIN, 0}, {back, POLLIN, 0}};
        poll(fds, 2, timeout);
        for (int side = 0; side < 2; ++side) {
            if (!(fds[side].revents & POLLIN))
                continue;
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            ssize_t got = recvfrom(side == 0 ? front : back, buffer, sizeof buffer, 0,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (got < 0)
                continue;
            if (side == 0) {
                joiner = from;  // a joiner that comes back from a new port is followed
                haveJoiner = true;
            }
            if (static_cast<int>(random() % 100) < o.lossPercent)
                continue;
            // With jitterMs 50 the remainder is 0..100, so jitter is -50..50, and a delayMs of 200
            // becomes 150..250.
            int jitter =
                o.jitterMs > 0
                    ? static_cast<int>(random() % static_cast<unsigned>(2 * o.jitterMs + 1)) - o.jitterMs
                    : 0;
            int delay = o.delayMs + jitter;
            waiting.push({Clock::now() + std::chrono::milliseconds(delay < 0 ? 0 : delay), side == 0,
                          std::vector<uint8_t>(buffer, buffer + got)});
        }
        while (!waiting.empty() && waiting.top().due <= Clock::now()) {
            const Datagram& d = waiting.top();
            // d refers into the queue, so the pop has to come after the send. A datagram from the
            // host is discarded while no joiner has been heard from.
            if (d.toHost)
                sendto(back, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&host),
                       sizeof host);
            else if (haveJoiner)
                sendto(front, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&joiner),
                       sizeof joiner);
            waiting.pop();
        }
    }
    close(front);
    close(back);
    return 0;
}

}  // namespace netplay
