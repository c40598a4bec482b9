// The journal reader's fuzz target without libFuzzer: the seed journals,
// then bounded random cuts, flips, insertions and splices of them.
//   tumblewick-journal-fuzz-run [--inputs N] [--seed S] [--write-corpus DIR]
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tools/journal_fuzz/journal_fuzz_check.h"

namespace {

// Accepts plain decimal digits up to `max`. A null text, a sign, a blank or a trailing character
// fails and leaves `out` untouched.
bool Number(const char* text, unsigned long long max, unsigned long long* out) {
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    unsigned long long v = 0;
    for (const char* p = text; *p; ++p) {
        // Tested before multiplying, so v can neither pass max nor wrap. With max 4294967295 and v
        // 429496729, the digit 5 gives a bound of 429496729 and passes, while 6 gives 429496728
        // and fails. It needs a max of at least 9, or the subtraction would wrap.
        if (*p < '0' || *p > '9' || v > (max - (*p - '0')) / 10)
            return false;
        v = v * 10 + (*p - '0');
    }
    *out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long long inputs = 100000, seed = 1;
    const char* corpus = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Null after the last argument. Number rejects null, so an option without its value ends
        // in the usage message.
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--inputs" && Number(v, 100000000ull, &inputs)) {
            ++i;
        } else if (a == "--seed" && Number(v, 0xffffffffull, &seed)) {
            ++i;
        } else if (a == "--write-corpus" && v != nullptr) {
            corpus = v;
            ++i;
        } else {
            std::fprintf(stderr,
                         "usage: tumblewick-journal-fuzz-run [--inputs 0..100000000] [--seed 0..4294967295] "
                         "[--write-corpus DIR]\n");
            return 2;
        }
    }
    const std::vector<std::vector<uint8_t>> seeds = journalfuzz::Seeds();
    if (corpus != nullptr) {
        for (size_t i = 0; i < seeds.size(); ++i) {
            std::string path = std::string(corpus) + "/seed" + std::to_string(i);
            std::FILE* f = std::fopen(path.c_str(), "wb");
            bool ok = f != nullptr && std::fwrite(seeds[i].data(), 1, seeds[i].size(), f) == seeds[i].size();
            // The order matters: fclose runs only on an opened file, and its result counts because
            // buffered bytes may fail to be written as late as that.
            if (f == nullptr || std::fclose(f) != 0 || !ok) {
                std::fprintf(stderr, "tumblewick-journal-fuzz-run: cannot write %s\n", path.c_str());
                return 1;
            }
        }
        std::printf("%zu seed journals written\n", seeds.size());
        return 0;
    }
    // Every choice below comes from this generator, so a failing input can be made again with the
    // same --seed and an --inputs above its number.
    std::mt19937_64 random(seed);
    for (const auto& s : seeds)
        if (!journalfuzz::CheckJournal(s.data(), s.size()))
            return 1;
    for (unsigned long long n = 0; n < inputs; ++n) {
        std::vector<uint8_t> d = seeds[random() % seeds.size()];
        const int edits = 1 + static_cast<int>(random() % 4);
        // A cut at 0 empties the input. The edits stop there, since the modulo below needs a size
        // above zero.
        for (int e = 0; e < edits && !d.empty(); ++e) {
            const size_t at = random() % d.size();
            switch (random() % 5) {
                case 0:
                    d.resize(at);
                    break;
                case 1:
                    d[at] ^= static_cast<uint8_t>(1u << (random() % 8));
                    break;
                case 2:
                    d[at] = static_cast<uint8_t>(random());
                    break;
                case 3:
                    d.insert(d.begin() + static_cast<long>(at), static_cast<uint8_t>(random()));
                    break;
                // A splice keeps the first `at` bytes and appends a seed's tail from `from` on, so
                // either side of the joint may be the middle of a record.
                default: {
                    const auto& other = seeds[random() % seeds.size()];
                    const size_t from = random() % other.size();
                    d.resize(at);
                    d.insert(d.end(), other.begin() + static_cast<long>(from), other.end());
                }
            }
        }
        if (!journalfuzz::CheckJournal(d.data(), d.size())) {
            std::fprintf(stderr, "input %llu of seed %llu\n", n, seed);
            return 1;
        }
    }
    std::printf("%llu journals read, every one as its reader promises\n", inputs);
    return 0;
}
