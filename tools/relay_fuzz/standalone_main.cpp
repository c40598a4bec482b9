// The relay's fuzz target without libFuzzer: seeds of every path and
// message shape, then bounded random mutations of them.
//   tumblewick-relay-fuzz-run [--inputs N] [--seed S] [--write-corpus DIR]
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tools/common/options.h"
#include "tools/relay_fuzz/relay_fuzz_check.h"

namespace {

// Starting points for the mutations, and the files that --write-corpus writes. CheckInput must
// return true for each of them as it stands, whether the parsers accept or refuse it, since main
// checks them unmutated too.
std::vector<std::vector<uint8_t>> Seeds() {
    std::vector<std::string> texts = {"/room/K3JX7Q?open", "/room/K3JX7Q?join", "/play/tw/room/ABCDEF?join",
                                      "/room/../K3JX7Q?join"};
    std::vector<std::vector<uint8_t>> out;
    for (const auto& t : texts) out.emplace_back(t.begin(), t.end());
    // Two leading bytes and a five-byte payload, the layout CheckInput demands when it wants the
    // payload at data + 2.
    out.push_back({1, 0x0e, 'f', 'r', 'a', 'm', 'e'});
    out.push_back({1, 2});
    // This one and the next two have the lengths CheckInput demands of Welcome, three bytes, and
    // of Joined and Left, two.
    out.push_back({2, 1, 0x0d});
    out.push_back({3, 2});
    out.push_back({4, 0});
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    long inputs = 20000;
    unsigned seed = 1;
    std::string corpus;
    cli::Options cli("tumblewick-relay-fuzz-run", "",
                     "The relay's path and envelope parsers on seeds of every shape, then on bounded random\n"
                     "mutations of them, each read checked against what it must mean.");
    cli.Number("inputs", "N", 0, 1000000000, &inputs, "mutated inputs to try (default 20000)")
        .Number("seed", "S", 0, 0xFFFFFFFFll, &seed, "the mutations' seed (default 1)")
        .Text("write-corpus", "DIR", &corpus, "write the seeds into DIR for libFuzzer and stop")
        .Epilogue(
            "Exit status: 0 when every input is read as it must be, 1 when one is not, 2 for a bad option.");
    std::vector<std::string> operands;
    // A status of zero or more is the exit status to leave with; a negative one means the run goes
    // on.
    if (int status = cli.Parse(argc, argv, &operands, 0, 0); status >= 0)
        return status;
    std::vector<std::vector<uint8_t>> seeds = Seeds();
    if (!corpus.empty()) {
        int n = 0;
        for (const auto& s : seeds) {
            // Files are numbered from seed0 in the order of Seeds(). DIR has to exist already, as
            // fopen does not make it.
            std::string path = corpus + "/seed" + std::to_string(n++);
            std::FILE* f = std::fopen(path.c_str(), "wb");
            if (f == nullptr) {
                std::fprintf(stderr, "tumblewick-relay-fuzz-run: cannot write %s\n", path.c_str());
                return 2;
            }
            std::fwrite(s.data(), 1, s.size(), f);
            std::fclose(f);
        }
        return 0;
    }
    // The same seed draws the same inputs in the same order, so a failure reported as input N
    // comes back on a rerun with that seed and more than N inputs.
    std::mt19937 random(seed);
    const char interesting[] = "/?room-_.%ABKQ237openjoin\x01\x02\x03\x04\x0f";
    for (long i = 0; i < inputs; ++i) {
        std::vector<uint8_t> input = seeds[random() % seeds.size()];
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // Half the bytes come from the list of characters that matter to paths and envelopes,
            // half from the full range. The - 1 leaves out the string's closing null.
            uint8_t byte = random() % 2
                               ? static_cast<uint8_t>(interesting[random() % (sizeof interesting - 1)])
                               : static_cast<uint8_t>(random());
            switch (random() % 4) {
                case 0:
                    // An earlier cut may have left nothing, and a remainder by a size of zero is
                    // undefined.
                    if (!input.empty())
                        input[random() % input.size()] = byte;
                    break;
                case 1:
                    // The new size is below the old one, so at least one byte goes and the input
                    // may become empty.
                    if (!input.empty())
                        input.resize(random() % input.size());
                    break;
                case 2:
                    // The + 1 lets the byte land after the last one, and keeps the remainder
                    // defined for an empty input.
                    input.insert(input.begin() + static_cast<long>(random() % (input.size() + 1)), byte);
                    break;
                default:
                    // Adds 0 to 1199 copies of one byte, so four such edits can add up to 4796.
                    input.resize(input.size() + random() % 1200, byte);
            }
        }
        if (!relayfuzz::CheckInput(input.data(), input.size())) {
            std::fprintf(stderr, "tumblewick-relay-fuzz-run: input %ld is read wrongly:", i);
            // The whole input goes out in hex, so it can be rebuilt without rerunning the
            // mutations.
            for (uint8_t b : input) std::fprintf(stderr, " %02x", b);
            std::fprintf(stderr, "\n");
            return 1;
        }
    }
    // The seeds unchanged, which the loop above never tries as such; with --inputs 0 this is the
    // whole check.
    for (const auto& s : seeds) {
        if (!relayfuzz::CheckInput(s.data(), s.size())) {
            std::fprintf(stderr, "tumblewick-relay-fuzz-run: a seed is read wrongly\n");
            return 1;
        }
    }
    std::printf("%ld inputs checked\n", inputs);
    return 0;
}
