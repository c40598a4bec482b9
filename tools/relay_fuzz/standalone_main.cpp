// The relay's fuzz target without libFuzzer: seeds of every path and
// message shape, then bounded random mutations of them.
//   tumblewick-relay-fuzz-run [--inputs N] [--seed S] [--write-corpus DIR]
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tools/relay_fuzz/relay_fuzz_check.h"

namespace {

std::vector<std::vector<uint8_t>> Seeds() {
    std::vector<std::string> texts = {"/room/K3JX7Q?open", "/room/K3JX7Q?join", "/play/tw/room/ABCDEF?join",
                                      "/room/../K3JX7Q?join"};
    std::vector<std::vector<uint8_t>> out;
    for (const auto& t : texts) out.emplace_back(t.begin(), t.end());
    out.push_back({1, 0x0e, 'f', 'r', 'a', 'm', 'e'});
    out.push_back({1, 2});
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
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--inputs" && i + 1 < argc) {
            inputs = std::atol(argv[++i]);
        } else if (a == "--seed" && i + 1 < argc) {
            seed = static_cast<unsigned>(std::atol(argv[++i]));
        } else if (a == "--write-corpus" && i + 1 < argc) {
            corpus = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: tumblewick-relay-fuzz-run [--inputs N] [--seed S] [--write-corpus DIR]\n");
            return 2;
        }
    }
    std::vector<std::vector<uint8_t>> seeds = Seeds();
    if (!corpus.empty()) {
        int n = 0;
        for (const auto& s : seeds) {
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
    std::mt19937 random(seed);
    const char interesting[] = "/?room-_.%ABKQ237openjoin\x01\x02\x03\x04\x0f";
    for (long i = 0; i < inputs; ++i) {
        std::vector<uint8_t> input = seeds[random() % seeds.size()];
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            uint8_t byte = random() % 2
                               ? static_cast<uint8_t>(interesting[random() % (sizeof interesting - 1)])
                               : static_cast<uint8_t>(random());
            switch (random() % 4) {
                case 0:
                    if (!input.empty())
                        input[random() % input.size()] = byte;
                    break;
                case 1:
                    if (!input.empty())
                        input.resize(random() % input.size());
                    break;
                case 2:
                    input.insert(input.begin() + static_cast<long>(random() % (input.size() + 1)), byte);
                    break;
                default:
                    input.resize(input.size() + random() % 1200, byte);
            }
        }
        if (!relayfuzz::CheckInput(input.data(), input.size())) {
            std::fprintf(stderr, "tumblewick-relay-fuzz-run: input %ld is read wrongly:", i);
            for (uint8_t b : input) std::fprintf(stderr, " %02x", b);
            std::fprintf(stderr, "\n");
            return 1;
        }
    }
    for (const auto& s : seeds) {
        if (!relayfuzz::CheckInput(s.data(), s.size())) {
            std::fprintf(stderr, "tumblewick-relay-fuzz-run: a seed is read wrongly\n");
            return 1;
        }
    }
    std::printf("%ld inputs checked\n", inputs);
    return 0;
}
