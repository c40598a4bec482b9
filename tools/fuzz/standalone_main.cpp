// tumblewick-fuzz-run: the fuzz target without libFuzzer, for any compiler.
// Plays given inputs (fuzz bytes, or replay scripts encoded on the way), then
// a bounded number of inputs made by mutating them; and writes the seed
// corpus for libFuzzer from the replay scripts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/fuzz/fuzz_input.h"
#include "tools/fuzz/fuzz_run.h"

namespace {

constexpr const char* kUsage =
    "usage: tumblewick-fuzz-run [--inputs N] [--seed S] [--write-corpus DIR] PATH...\n"
    "  PATH: a fuzz input, a replay script (*.txt), or a folder of either\n"
    "  --inputs N   after the given inputs, N more made by mutating them (default 0)\n"
    "  --write-corpus DIR   write each replay script's encoding to DIR and stop";

using Bytes = std::vector<uint8_t>;

// Fuzz inputs far longer than libFuzzer's -max_len would only play the same
// capped number of frames.
constexpr size_t kMaxInputBytes = 1u << 20;

// One line on standard error, exit status 2.
int Fail(const std::string& what) {
    std::fprintf(stderr, "tumblewick-fuzz-run: %s\n", what.c_str());
    return 2;
}

// A replay script becomes the bytes that play it; anything else is bytes.
bool Load(const std::filesystem::path& path, Bytes* bytes, std::string* error) {
    // Only the exact extension .txt marks a script, so game.TXT is loaded as raw bytes. The kind
    // also picks the size limit for the read.
    std::string text;
    bool script = path.extension() == ".txt";
    if (!harness::ReadBounded(path.c_str(), script ? harness::kMaxScriptBytes : kMaxInputBytes, &text, error))
        return false;
    if (script) {
        harness::Script parsed;
        // The parser is given only the text, so the file's name is put in front of its message
        // here.
        if (!harness::ParseScript(text, &parsed, error)) {
            *error = harness::Quote(path.string()) + ": " + *error;
            return false;
        }
        *bytes = fuzz::Encode(parsed, 0);
    } else {
        bytes->assign(text.begin(), text.end());
    }
    return true;
}

// A xorshift generator and the edits drawn from it. The state must not be zero: the shifts map
// zero to itself, and every draw after that would be 0.
struct Mutator {
    uint64_t state;
    // Gives 0..bound-1. A bound of 0 gives 0 but still advances the state.
    uint32_t Next(uint32_t bound) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return bound ? static_cast<uint32_t>(state % bound) : 0;
    }
    // Applies 1 to 8 random edits to a copy of base. Byte 0 is never erased or shifted, so the
    // result always has a settings byte; an empty base starts as that byte alone, masked so that
    // no bit but kNoAudio can be set.
    Bytes Mutate(const Bytes& base) {
        Bytes out = base.empty() ? Bytes{static_cast<uint8_t>(Next(4) & fuzz::kNoAudio)} : base;
        int edits = 1 + static_cast<int>(Next(8));
        for (int e = 0; e < edits; ++e) {
            size_t size = out.size();
            // Ranges over 1..size, so it may lie one past the end: with only the settings byte,
            // size is 1 and at is 1. Inserting there appends; the cases that read or erase at this
            // position must test at < size first.
            size_t at = 1 + Next(static_cast<uint32_t>(size));  // byte 0 holds the settings
            switch (Next(5)) {
                case 0:  // insert fresh operations
                    for (uint32_t n = 1 + Next(16); n > 0; --n) {
                        out.insert(out.begin() + static_cast<long>(at > out.size() ? out.size() : at),
                                   static_cast<uint8_t>(Next(256)));
                    }
                    break;
                case 1:  // drop a stretch
                    // Drops 1 to size - at bytes. With size 10 and at 7, Next(3) gives 0..2, so
                    // the end of the stretch is 8..10 and never passes the end of the input.
                    if (at < size)
                        out.erase(
                            out.begin() + static_cast<long>(at),
                            out.begin() + static_cast<long>(at + Next(static_cast<uint32_t>(size - at)) + 1));
                    break;
                case 2:  // change a byte
                    if (at < size)
                        out[at] = static_cast<uint8_t>(Next(256));
                    break;
                case 3:  // repeat a stretch, as players repeat themselves
                    if (at < size) {
                        // The stretch is 1 to 64 bytes long, or less where the input ends sooner.
                        // It is copied out first because a vector may not insert a range of its
                        // own elements into itself.
                        size_t len = 1 + Next(static_cast<uint32_t>(size - at < 64 ? size - at : 64));
                        Bytes part(out.begin() + static_cast<long>(at),
                                   out.begin() + static_cast<long>(at + len));
                        out.insert(out.begin() + static_cast<long>(at), part.begin(), part.end());
                    }
                    break;
                default:  // now and then with pixels, which cost far more a frame
                    out[0] = static_cast<uint8_t>(Next(8) == 0 ? Next(4) : Next(4) & fuzz::kNoAudio);
            }
            // Checked after each edit, so repeats cannot pile up. A longer base, which Load
            // allows, is cut to 4096 bytes by the first edit.
            if (out.size() > 4096)
                out.resize(4096);
        }
        return out;
    }
};

}  // namespace

// Reads the arguments, loads every input, then either writes the corpus or plays. Exit status is 0
// on success, 1 for a broken invariant and 2 for bad arguments or an input that cannot be loaded.
int main(int argc, char** argv) {
    long long extra = 0;
    uint64_t seed = 1;
    std::string corpusDir;
    std::vector<std::filesystem::path> paths;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        uint64_t n;
        if (arg == "--inputs" || arg == "--seed") {
            // The bound on --inputs keeps the count well inside long long, also after the given
            // inputs are added; a seed may use all 64 bits.
            uint64_t most = arg == "--inputs" ? 1ull << 40 : ~0ull;
            std::string range = "0.." + std::to_string(most);
            if (i + 1 >= argc)
                return Fail(arg + " needs a number " + range);
            if (!harness::ParseNumber(argv[++i], most, &n))
                return Fail(arg + " takes a number " + range + " (decimal or 0x-hex), got " +
                            harness::Quote(argv[i]));
            if (arg == "--inputs")
                extra = static_cast<long long>(n);
            else
                seed = n;
        } else if (arg == "--write-corpus") {
            if (i + 1 >= argc)
                return Fail("--write-corpus needs a folder");
            corpusDir = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            std::printf("%s\n", kUsage);
            return 0;
        } else if (!arg.empty() && arg[0] != '-') {
            paths.emplace_back(arg);
        } else {
            return Fail("unknown argument " + harness::Quote(arg) +
                        " (tumblewick-fuzz-run --help lists them)");
        }
    }
    // Needed even with --inputs, since mutation starts from the loaded inputs.
    if (paths.empty())
        return Fail("no input given: name fuzz inputs, replay scripts or folders of them");

    std::vector<std::pair<std::string, Bytes>> inputs;
    for (const auto& path : paths) {
        std::vector<std::filesystem::path> files;
        std::error_code failed;
        // A path that cannot be examined counts as no folder and goes to Load as a file.
        if (std::filesystem::is_directory(path, failed)) {
            // Lists one level only: subfolders are passed over, not entered.
            for (std::filesystem::directory_iterator it(path, failed), end; !failed && it != end;
                 it.increment(failed)) {
                if (it->is_regular_file(failed))
                    files.push_back(it->path());
            }
            if (failed)
                return Fail("cannot list " + harness::Quote(path.string()) + ": " + failed.message());
            if (files.empty())
                return Fail("the folder " + harness::Quote(path.string()) + " holds no inputs");
            // Directory order is unspecified. Mutation picks its bases by index, so without
            // sorting the same seed could give different inputs on another machine.
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(path);
        }
        for (const auto& file : files) {
            Bytes bytes;
            std::string error;
            if (!Load(file, &bytes, &error))
                return Fail(error);
            inputs.emplace_back(file.string(), std::move(bytes));
        }
    }

    // Nothing is played in this mode, and --inputs has no effect. Files lose their extension, so
    // walk.txt is written as walk and loads as raw bytes when given back.
    if (!corpusDir.empty()) {
        std::filesystem::create_directories(corpusDir);
        for (const auto& [name, bytes] : inputs) {
            auto out = std::filesystem::path(corpusDir) / std::filesystem::path(name).stem();
            std::ofstream file(out, std::ios::binary);
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        }
        std::printf("%zu seed inputs written to %s\n", inputs.size(), corpusDir.c_str());
        return 0;
    }

    auto start = std::chrono::steady_clock::now();
    // Multiplying by an odd number modulo 2^64 keeps different seeds in different states, and the
    // + 1 starts seed 0 at state 1 instead of zero.
    Mutator mutator{seed * 0x2545F4914F6CDD1Dull + 1};
    // With 3 files and --inputs 100, indexes 0..2 play the files as given and 3..102 play
    // mutations.
    long long total = static_cast<long long>(inputs.size()) + extra;
    for (long long i = 0; i < total; ++i) {
        Bytes made;
        const Bytes* input;
        std::string name;
        if (i < static_cast<long long>(inputs.size())) {
            input = &inputs[static_cast<size_t>(i)].second;
            name = inputs[static_cast<size_t>(i)].first;
        } else {
            // Bases come only from the loaded inputs; mutated ones are not added to them. The
            // conditional yields a temporary, which this reference keeps alive until the branch
            // ends.
            const Bytes& base =
                inputs.empty() ? Bytes() : inputs[mutator.Next(static_cast<uint32_t>(inputs.size()))].second;
            made = mutator.Mutate(base);
            input = &made;
            name = "mutated input " + std::to_string(i);
        }
        harness::Violation violation;
        // The first failure ends the run. The bytes saved are those played, so even a failing
        // script is saved encoded, and the file can be given back as a PATH.
        if (!fuzz::Play(input->data(), input->size(), &violation)) {
            const char* saved = "fuzz-failure.bin";
            std::ofstream file(saved, std::ios::binary);
            file.write(reinterpret_cast<const char*>(input->data()), static_cast<long>(input->size()));
            std::fprintf(stderr, "tumblewick-fuzz-run: %s: invariant broken: %s (input saved as %s)\n",
                         name.c_str(), violation.text, saved);
            return 1;
        }
    }
    // Loading is not timed, but making the mutations is.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fuzz::Played played = fuzz::PlayedSoFar();
    std::printf("%lld inputs in %.2f s (%.0f/s), %.0f frames an input, no invariant broken\n", total, seconds,
                seconds > 0 ? static_cast<double>(total) / seconds : 0.0,
                total > 0 ? static_cast<double>(played.frames) / static_cast<double>(total) : 0.0);
    return 0;
}
