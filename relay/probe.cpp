// tumblewick-relay-probe: one machine in a room through the client library,
// as the game will be. It sends `--send` messages to every other machine at
// the game's pace and waits to hear `--expect` from each of `--peers`.
//   tumblewick-relay-probe --relay HOST:PORT --code CODE (--open|--join)
//                          [--peers 1] [--send 40] [--expect 40] [--timeout-s 20]
// Prints what it saw; exits 0 when everything expected came, 1 if not.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "relay/client.h"

int main(int argc, char** argv) {
    std::string relayAddress, code;
    bool open = false, modeGiven = false;
    int peers = 1, send = 40, expect = 40, timeoutS = 20;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tumblewick-relay-probe: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--relay")
            relayAddress = value();
        else if (a == "--code")
            code = value();
        else if (a == "--open" || a == "--join")
            open = a == "--open", modeGiven = true;
        else if (a == "--peers")
            peers = std::atoi(value().c_str());
        else if (a == "--send")
            send = std::atoi(value().c_str());
        else if (a == "--expect")
            expect = std::atoi(value().c_str());
        else if (a == "--timeout-s")
            timeoutS = std::atoi(value().c_str());
        else {
            std::fprintf(stderr, "tumblewick-relay-probe: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (relayAddress.empty() || code.empty() || !modeGiven) {
        std::fprintf(stderr, "usage: tumblewick-relay-probe --relay HOST:PORT --code CODE (--open|--join)\n");
        return 2;
    }
    relay::Client client;
    std::string error;
    if (!client.Connect(relayAddress, code, open, &error)) {
        std::fprintf(stderr, "tumblewick-relay-probe: %s\n", error.c_str());
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::seconds(timeoutS);
    auto nextSend = Clock::now();
    std::map<int, int> heard;
    int others = 0, sent = 0;
    bool closed = false;
    std::string why;
    auto done = [&] {
        if (sent < send)
            return false;
        for (auto& [slot, n] : heard)
            if (n < expect)
                return false;
        return static_cast<int>(heard.size()) >= peers;
    };
    // Keeps the room open a little after its own part is done, so the others hear it all.
    Clock::time_point finished{};
    while (Clock::now() < deadline && !closed) {
        std::vector<relay::ClientEvent> events;
        client.Poll(10, &events);
        for (auto& e : events) {
            switch (e.kind) {
                case relay::ClientEvent::Opened:
                    std::printf("in the room as slot %d\n", e.slot);
                    break;
                case relay::ClientEvent::Joined:
                    ++others;
                    break;
                case relay::ClientEvent::Left:
                    --others;
                    break;
                case relay::ClientEvent::Message:
                    ++heard[e.slot];
                    break;
                case relay::ClientEvent::Closed:
                    closed = true;
                    why = e.reason;
                    break;
                case relay::ClientEvent::Keyed:
                    break;
            }
        }
        if (client.IsOpen() && others >= peers && sent < send && Clock::now() >= nextSend) {
            char text[64];
            int n = std::snprintf(text, sizeof text, "message %d from slot %d", sent, client.Slot());
            if (client.Send(relay::kEveryone, reinterpret_cast<const uint8_t*>(text), static_cast<size_t>(n)))
                ++sent;
            nextSend += std::chrono::milliseconds(75);
        }
        if (done() && finished == Clock::time_point{})
            finished = Clock::now();
        if (finished != Clock::time_point{} && Clock::now() - finished > std::chrono::seconds(1))
            break;
    }
    std::printf("sent %d;", sent);
    for (auto& [slot, n] : heard) std::printf(" heard %d from slot %d;", n, slot);
    std::printf("%s\n", closed ? (" closed: " + why).c_str() : "");
    return done() ? 0 : 1;
}
