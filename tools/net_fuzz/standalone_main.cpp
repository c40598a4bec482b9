// The network message fuzz target without libFuzzer: a seed corpus of every
// kind of message, then bounded random mutations of it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "net/protocol.h"
#include "tools/common/options.h"
#include "tools/net_fuzz/net_fuzz_check.h"

namespace {

// Fills one Message for each type and encodes them all at the end. `m` is reset to a default
// Message before each type, so that no field set for one carries over into the next.
std::vector<std::vector<uint8_t>> Seeds() {
    using namespace net;
    std::vector<Message> messages;
    Message m;
    m.type = Type::Hello;
    m.version = kProtocolVersion;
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
    m.eventCount = 3;
    // Three kinds of event in one frame message, so that mutations start from a list with more
    // than one entry.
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
        // The buffer has room for the longest message, but only the first `length` bytes are
        // copied out, so whatever lies behind them does not reach the corpus.
        uint8_t buffer[kMaxMessage];
        size_t length = Encode(each, buffer);
        out.emplace_back(buffer, buffer + length);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    long inputs = 20000;
    unsigned seed = 1;
    std::string corpus;
    cli::Options cli(
        "tumblewick-net-fuzz-run", "",
        "Feeds the network message parser a seed message of every kind, then mutations of them,\n"
        "and checks each reads the same both ways.");
    cli.Number("inputs", "N", 0, 1000000000, &inputs, "mutated inputs to check (default 20000)")
        .Number("seed", "S", 0, 0xFFFFFFFFll, &seed, "the mutator's seed (default 1)")
        .Text("write-corpus", "DIR", &corpus, "write the seed messages to DIR and stop")
        .Epilogue(
            "Exit status: 0 when every input reads one way, 1 when one does not or a file cannot be\n"
            "written, 2 for a bad argument.");
    std::vector<std::string> operands;
    // Zero or more is a status to exit with; a negative result means the options were read and the
    // run goes on.
    if (int status = cli.Parse(argc, argv, &operands, 0, 0); status >= 0)
        return status;
    std::vector<std::vector<uint8_t>> seeds = Seeds();
    if (!corpus.empty()) {
        std::error_code made;
        std::filesystem::create_directories(corpus, made);
        // An existing directory is no error to create_directories, so a corpus may be written over
        // an earlier one.
        if (made) {
            std::fprintf(stderr, "tumblewick-net-fuzz-run: cannot make %s: %s\n", corpus.c_str(),
                         made.message().c_str());
            return 1;
        }
        int n = 0;
        for (const auto& s : seeds) {
            std::string path = corpus + "/message" + std::to_string(n++);
            std::FILE* f = std::fopen(path.c_str(), "wb");
            // Opening, writing and closing must all succeed, since buffered bytes may fail to be
            // written as late as fclose.
            bool ok = f != nullptr && std::fwrite(s.data(), 1, s.size(), f) == s.size();
            if (f != nullptr && std::fclose(f) != 0)
                ok = false;
            if (!ok) {
                std::fprintf(stderr, "tumblewick-net-fuzz-run: cannot write %s: %s\n", path.c_str(),
                             std::strerror(errno));
                // Removes a partly written seed so that it is not taken for a whole message later.
                // When the file could not be opened there is nothing to remove.
                if (f != nullptr)
                    std::remove(path.c_str());
                return 1;
            }
        }
        std::printf("%zu seed messages written to %s\n", seeds.size(), corpus.c_str());
        return 0;
    }
    // The only source of chance here, so the same --seed makes the same inputs and the number in a
    // failure message can be reached again.
    std::mt19937 random(seed);
    long accepted = 0;
    for (long i = 0; i < inputs; ++i) {
        std::vector<uint8_t> input = seeds[random() % seeds.size()];
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            switch (random() % 4) {
                case 0:
                    // An earlier cut may have left nothing, and a modulo by zero must not happen.
                    if (!input.empty())
                        input[random() % input.size()] = static_cast<uint8_t>(random());
                    break;
                case 1:
                    if (!input.empty())
                        input.resize(random() % input.size());
                    break;
                case 2:
                    // The extra 1 lets the byte land behind the last one, and keeps the modulo
                    // above zero when the input is empty.
                    input.insert(input.begin() + static_cast<long>(random() % (input.size() + 1)),
                                 static_cast<uint8_t>(random()));
                    break;
                default:
                    // Appends 0 to 599 copies of one random byte, so that long tails occur as well
                    // as cuts.
                    input.resize(input.size() + random() % 600, static_cast<uint8_t>(random()));
            }
        }
        net::Message m;
        // This decoding only feeds the count in the last line; the verdict is CheckMessage's. A
        // very low count would show that few mutations get as far as being encoded back.
        if (net::Decode(input.data(), input.size(), &m) == net::Fault::None)
            ++accepted;
        if (!netfuzz::CheckMessage(input.data(), input.size())) {
            std::fprintf(stderr, "tumblewick-net-fuzz-run: input %ld reads two ways\n", i);
            return 1;
        }
    }
    // The unchanged seeds are checked too, even with --inputs 0, where the loop above does
    // nothing.
    for (const auto& s : seeds) {
        if (!netfuzz::CheckMessage(s.data(), s.size())) {
            std::fprintf(stderr, "tumblewick-net-fuzz-run: a seed message reads two ways\n");
            return 1;
        }
    }
    std::printf("%ld inputs, %ld accepted as messages\n", inputs, accepted);
    return 0;
}
