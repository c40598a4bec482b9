// tumblewick-relay-probe: one machine in a room through the client library,
// as the game will be. It sends `--send` messages to every other machine at
// the game's pace and waits to hear `--expect` from each of `--peers`.
//   tumblewick-relay-probe --relay HOST:PORT --code CODE (--open|--join)
//                          [--peers 1] [--send 40] [--expect 40] [--timeout-s 20] [--ca FILE]
// Prints what it saw; exits 0 when everything expected came, 1 if not.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "relay/client.h"
#include "tools/common/options.h"

// Enters one room through relay::Client and then loops: Poll delivers events, the events move the
// counters, and the counters decide when to send and when to stop. Sending waits until enough
// other machines are in, so that the first messages are not spent on an empty room. The loop ends
// at the deadline, when the connection closes, or a second after this machine's share is complete.
// The exit status then comes from done() alone, so a close after everything was heard still counts
// as success.
int main(int argc, char** argv) {
    std::string relayAddress, code, caFile;
    bool open = false, join = false;
    int peers = 1, send = 40, expect = 40, timeoutS = 20;
    cli::Options cli("tumblewick-relay-probe", "",
                     "One machine in a room through the relay's client library, as the game is: sends\n"
                     "messages to every other machine at the game's pace and waits to hear from each.");
    cli.Text("relay", "ADDRESS", &relayAddress, "the relay: HOST[:PORT] or wss://HOST[:PORT]")
        .Text("code", "CODE", &code, "the room's code")
        .Flag("open", &open, "open the room")
        .Flag("join", &join, "join the room")
        .Text("ca", "FILE", &caFile, "trust the certificate authorities in this PEM file for wss://")
        .Number("peers", "N", 1, 3, &peers, "machines to hear from (default 1)")
        .Number("send", "N", 0, 1000000, &send, "messages to send (default 40)")
        .Number("expect", "N", 0, 1000000, &expect, "messages to hear from each peer (default 40)")
        .Number("timeout-s", "S", 1, 3600, &timeoutS, "give up after this long (default 20)")
        .Epilogue(
            "Prints what it saw; exit status 0 when everything expected came, 1 if not, 2 for a bad option.");
    std::vector<std::string> operands;
    if (int status = cli.Parse(argc, argv, &operands, 0, 0); status >= 0)
        return status;
    // The test open == join catches both flags given as well as neither.
    if (relayAddress.empty() || code.empty() || open == join)
        return cli.Misuse("give --relay ADDRESS, --code CODE and one of --open and --join");
    if (!caFile.empty())
        relay::TrustCertificatesIn(caFile);
    relay::Client client;
    std::string error;
    // After the check above, open alone tells the two cases apart: false means join.
    if (!client.Connect(relayAddress, code, open, &error)) {
        std::fprintf(stderr, "tumblewick-relay-probe: %s\n", error.c_str());
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::seconds(timeoutS);
    auto nextSend = Clock::now();
    // A slot gets its entry with its first message, so a machine that is in the room but silent
    // does not appear here.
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
        // The size matters because the loop above sees only slots that have spoken: with --peers 2
        // and 40 messages from slot 0 alone, the loop passes but 1 is less than 2. For the same
        // reason --expect 0 still needs one message from each peer.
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
                    // A flag instead of leaving the loop at once, so the remaining events of this
                    // batch are still counted.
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
            // The count moves only when the client takes the message, so one that was refused is
            // tried again under the same number.
            if (client.Send(relay::kEveryone, reinterpret_cast<const uint8_t*>(text), static_cast<size_t>(n)))
                ++sent;
            // Adding to the planned time, not to the present, lets a late pass be made up by the
            // next ones.
            nextSend += std::chrono::milliseconds(75);
        }
        // A default time point stands for "not finished yet", so the moment is noted once and
        // later passes do not push the end back.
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
