/*
 * Carries TCP connections over loopback through a single-threaded poll loop that makes them late
 * on purpose. Each accepted connection is paired with a new one to the target port, and each
 * direction has its own queue. Bytes read from one socket are stamped with a due time and wait
 * there until a later pass sends them to the other socket. A pass runs in a fixed order: poll,
 * accept, read, send what is due, then drop finished pairs.
 */
#include "tools/netplay/tcp_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <memory>
#include <random>
#include <vector>

namespace netplay {
namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

struct Chunk {
    Clock::time_point due;
    std::vector<uint8_t> bytes;
    // Bytes of this chunk already handed to the kernel; a partial send resumes from here.
    size_t sent = 0;
};

// One way of one connection: a stream keeps its order, so a chunk that is
// late holds back every chunk behind it.
struct Way {
    int from = -1, to = -1;
    std::deque<Chunk> queue;
    // Due time of the newest chunk queued, kept after the queue empties so that a later chunk
    // cannot be due before it.
    Clock::time_point lastDue{};
    bool ended = false;     // `from` said it is done
    bool shutDown = false;  // and `to` has been told
};

struct Pair {
    Way ways[2];
    bool dead = false;
};

// One thread serves all the pairs, so a send to a full socket must return at once and not stall
// the others. TCP_NODELAY keeps the kernel from holding back small writes on top of the delay
// chosen here.
void Quiet(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

}  // namespace

int RunTcpLink(const TcpLinkOptions& o, void (*ready)(uint16_t port)) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in any = Loopback(0);
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
        listen(listener, 16) != 0)
        return 1;
    socklen_t length = sizeof any;
    // Port 0 let the kernel choose, so the real number has to be read back. The socket already
    // listens, so a caller may connect as soon as `ready` runs.
    getsockname(listener, reinterpret_cast<sockaddr*>(&any), &length);
    ready(ntohs(any.sin_port));

    std::mt19937 random(o.seed);
    // A lost segment comes again after the sender's retransmission timeout:
    // about one round trip and the kernel's least margin of 200 ms.
    const int resendMs = 2 * o.delayMs + 200;
    // Held by pointer because `reading` keeps addresses of Ways while an accept in the same pass
    // may grow this vector.
    std::vector<std::unique_ptr<Pair>> pairs;
    auto end = Clock::now() + std::chrono::milliseconds(o.lifetimeMs);
    uint8_t buffer[16384];
    while (Clock::now() < end) {
        Clock::time_point now = Clock::now();
        // Sleep at most 50 ms, less if a chunk falls due sooner, so the lifetime is checked even
        // when nothing happens.
        int timeout = 50;
        std::vector<pollfd> fds = {{listener, POLLIN, 0}};
        std::vector<Way*> reading;
        for (auto& p : pairs)
            for (Way& w : p->ways) {
                // An ended socket stays readable, so polling it again would wake the loop at once
                // every time.
                if (!w.ended) {
                    fds.push_back({w.from, POLLIN, 0});
                    reading.push_back(&w);
                }
                if (!w.queue.empty()) {
                    auto wait =
                        std::chrono::duration_cast<std::chrono::milliseconds>(w.queue.front().due - now)
                            .count();
                    timeout = std::clamp(static_cast<int>(wait), 0, timeout);
                }
            }
        poll(fds.data(), fds.size(), timeout);
        if (fds[0].revents & POLLIN) {
            int joiner = accept(listener, nullptr, nullptr);
            if (joiner >= 0) {
                int relay = socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in to = Loopback(o.toPort);
                if (relay >= 0 && connect(relay, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
                    Quiet(joiner);
                    Quiet(relay);
                    auto p = std::make_unique<Pair>();
                    p->ways[0].from = joiner;
                    p->ways[0].to = relay;
                    p->ways[1].from = relay;
                    p->ways[1].to = joiner;
                    pairs.push_back(std::move(p));
                } else {
                    close(joiner);
                    if (relay >= 0)
                        close(relay);
                }
            }
        }
        now = Clock::now();
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            // The listener holds slot 0 of `fds`, so slot i belongs to `reading[i - 1]`.
            Way& w = *reading[i - 1];
            ssize_t got = recv(w.from, buffer, sizeof buffer, 0);
            if (got <= 0) {
                w.ended = true;
                continue;
            }
            // With jitterMs 50 this is random % 101 - 50, from -50 to 50; with delayMs 200 the
            // delay is then 150 to 250 ms.
            int jitter =
                o.jitterMs > 0
                    ? static_cast<int>(random() % static_cast<unsigned>(2 * o.jitterMs + 1)) - o.jitterMs
                    : 0;
            int delay = std::max(0, o.delayMs + jitter);
            // Nothing is dropped, as a stream must arrive whole: a loss only adds resendMs, 600 ms
            // at a delayMs of 200.
            if (static_cast<int>(random() % 100) < o.lossPercent)
                delay += resendMs;
            // If the last chunk is due at 800 ms and this one would be at 160, it waits until 800
            // too.
            Clock::time_point due = std::max(w.lastDue, now + std::chrono::milliseconds(delay));
            w.lastDue = due;
            w.queue.push_back({due, std::vector<uint8_t>(buffer, buffer + got)});
        }
        for (auto& p : pairs) {
            for (Way& w : p->ways) {
                while (!w.queue.empty() && w.queue.front().due <= now) {
                    Chunk& c = w.queue.front();
                    ssize_t put = send(w.to, c.bytes.data() + c.sent, c.bytes.size() - c.sent, MSG_NOSIGNAL);
                    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                        break;
                    if (put < 0) {
                        p->dead = true;
                        break;
                    }
                    c.sent += static_cast<size_t>(put);
                    if (c.sent < c.bytes.size())
                        break;
                    w.queue.pop_front();
                }
                // The end of the stream is passed on only after the queued bytes, and only for
                // this direction; the other may still carry data.
                if (w.ended && w.queue.empty() && !w.shutDown) {
                    shutdown(w.to, SHUT_WR);
                    w.shutDown = true;
                }
            }
            if (p->ways[0].shutDown && p->ways[1].shutDown)
                p->dead = true;
        }
        for (auto it = pairs.begin(); it != pairs.end();) {
            if ((*it)->dead) {
                // Each socket is `from` in one way and `to` in the other, so closing both `from`
                // ends closes each just once.
                close((*it)->ways[0].from);
                close((*it)->ways[1].from);
                it = pairs.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& p : pairs) {
        close(p->ways[0].from);
        close(p->ways[1].from);
    }
    close(listener);
    return 0;
}

}  // namespace netplay
