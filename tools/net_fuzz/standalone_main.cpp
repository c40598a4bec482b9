// The network message fuzz target without libFuzzer: a seed corpus of every
// kind of message, then bounded random mutations of it.
//   tumblewick-net-fuzz-run [--inputs N] [--seed S] [--write-corpus DIR]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "net/protocol.h"
#include "tools/net_fuzz/net_fuzz_check.h"

namespace {

// Encodes one message of each kind. The message is reset before each new kind; otherwise Welcome,
// for one, would still carry the code set for Hello.
std::vector<std::vector<uint8_t>> Seeds() {
    using namespace net;
    std::vector<Message> messages;
    Message m;
    m.type = Type::Hello;
    m.version = kProtocolVersion;
    // Takes kCodeLength bytes and adds no closing zero, so the literal must be at least that long.
    std::memcpy(m.code, "K3JX7Q", kCodeLength);
    messages.push_back(m);
    m = Message();
    m.type = Type::Welcome;
    m.version = kProtocolVersion;
    m.machine = 2;
    m.seed = 123456;
    m.delay = 2;
    m.liveFrame = 900;
    m.logEvents = 70;
    messages.push_back(m);
    m = Message();
    m.type = Type::Refuse;
    m.reason = 1;
    messages.push_back(m);
    m = Message();
    m.type = Type::Stop;
    m.reason = 2;
    m.frame = 4000;
    messages.push_back(m);
    m = Message();
    m.type = Type::Frame;
    m.frame = 77;
    m.keysTaken = 5;
    m.delay = 1;
    // The count has to match the entries filled in below; keyCount and logCount further down
    // follow the same rule.
    m.eventCount = 3;
    m.events[0] = {Event::Key, 1, 0x20};
    m.events[1] = {Event::Joined, 3, 0};
    m.events[2] = {Event::Left, 2, 0};
    messages.push_back(m);
    m = Message();
    m.type = Type::Keys;
    m.sequence = 9;
    m.keyCount = 2;
    m.keys[0] = 0x25;
    m.keys[1] = 0x10;
    messages.push_back(m);
    m = Message();
    m.type = Type::Ack;
    m.frame = 76;
    m.had = 5;
    messages.push_back(m);
    m = Message();
    m.type = Type::Hash;
    m.frame = 64;
    m.hash = 0x0123456789abcdefull;
    messages.push_back(m);
    m = Message();
    m.type = Type::Log;
    m.logCount = 2;
    m.log[0] = {5, {Event::Key, 0, 0x27}};
    m.log[1] = {9, {Event::Joined, 1, 0}};
    messages.push_back(m);
    std::vector<std::vector<uint8_t>> out;
    for (const Message& each : messages) {
        uint8_t buffer[kMaxMessage];
        size_t length = Encode(each, buffer);
        // Copies only the encoded length, so the unused rest of the buffer does not end up in the
        // seed.
        out.emplace_back(buffer, buffer + length);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    long inputs = 20000;
    unsigned seed = 1;
    std::string corpus;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option given last, without its value, fails this test and ends in the usage message
        // with result 2.
        if (a == "--inputs" && i + 1 < argc) {
            inputs = std::atol(argv[++i]);
        } else if (a == "--seed" && i + 1 < argc) {
            seed = static_cast<unsigned>(std::atol(argv[++i]));
        } else if (a == "--write-corpus" && i + 1 < argc) {
            corpus = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: tumblewick-net-fuzz-run [--inputs N] [--seed S] [--write-corpus DIR]\n");
            return 2;
        }
    }
    std::vector<std::vector<uint8_t>> seeds = Seeds();
    // Writing the corpus replaces the run: no input is tried. The files are message0, message1 and
    // so on, in the order of Seeds, and the folder must exist, since fopen does not make one.
    if (!corpus.empty()) {
        int n = 0;
        for (const auto& s : seeds) {
            std::string path = corpus + "/message" + std::to_string(n++);
            std::FILE* f = std::fopen(path.c_str(), "wb");
            if (f == nullptr) {
                std::fprintf(stderr, "tumblewick-net-fuzz-run: cannot write %s\n", path.c_str());
                return 2;
            }
            std::fwrite(s.data(), 1, s.size(), f);
            std::fclose(f);
        }
        return 0;
    }
    // The same seed and the same build give the same inputs again, so the number in a failure
    // message is enough to get back to it.
    std::mt19937 random(seed);
    long accepted = 0;
    for (long i = 0; i < inputs; ++i) {
        // A fresh copy each time: edits start from a well-formed message and do not pile up from
        // one input to the next.
        std::vector<uint8_t> input = seeds[random() % seeds.size()];
        // One to four edits.
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            switch (random() % 4) {
                case 0:
                    // An earlier cut may have left nothing, and a remainder by zero is undefined.
                    if (!input.empty())
                        input[random() % input.size()] = static_cast<uint8_t>(random());
                    break;
                case 1:
                    // The new length is below the old one, so this always shortens: 10 bytes
                    // become 0 to 9.
                    if (!input.empty())
                        input.resize(random() % input.size());
                    break;
                case 2:
                    // The + 1 lets the new byte go behind the last one and keeps the divisor above
                    // zero when the input is empty.
                    input.insert(input.begin() + static_cast<long>(random() % (input.size() + 1)),
                                 static_cast<uint8_t>(random()));
                    break;
                default:
                    // Appends 0 to 599 copies of a single random byte, for messages with a tail.
                    input.resize(input.size() + random() % 600, static_cast<uint8_t>(random()));
            }
        }
        net::Message m;
        // Decoded here only for the figure printed at the end, which shows how many inputs got as
        // far as being encoded again; CheckMessage decodes for itself.
        if (net::Decode(input.data(), input.size(), &m) == net::Fault::None)
            ++accepted;
        if (!netfuzz::CheckMessage(input.data(), input.size())) {
            std::fprintf(stderr, "tumblewick-net-fuzz-run: input %ld reads two ways\n", i);
            return 1;
        }
    }
    // The seeds also go through unedited, since each input above had at least one edit.
    for (const auto& s : seeds) {
        if (!netfuzz::CheckMessage(s.data(), s.size())) {
            std::fprintf(stderr, "tumblewick-net-fuzz-run: a seed message reads two ways\n");
            return 1;
        }
    }
    std::printf("%ld inputs, %ld accepted as messages\n", inputs, accepted);
    return 0;
}
