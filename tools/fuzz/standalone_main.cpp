// tumblewick-fuzz-run: the fuzz target without libFuzzer, for any compiler.
// Plays given inputs (fuzz bytes, or replay scripts encoded on the way), then
// a bounded number of inputs made by mutating them; and writes the seed
// corpus for libFuzzer from the replay scripts.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/common/options.h"
#include "tools/fuzz/fuzz_input.h"
#include "tools/fuzz/fuzz_run.h"

namespace {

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
    std::string text;
    // Only the exact ending .txt marks a script; games/a.TXT is taken as raw bytes. The two kinds
    // have their own size limits.
    bool script = path.extension() == ".txt";
    if (!harness::ReadBounded(path.c_str(), script ? harness::kMaxScriptBytes : kMaxInputBytes, &text, error))
        return false;
    if (script) {
        harness::Script parsed;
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

// A small xorshift generator and the edits drawn from it. Every draw moves the one state on, so
// the same seed and the same inputs in the same order give the same mutations; an added or removed
// draw changes all that follow.
struct Mutator {
    uint64_t state;
    // A number in 0..bound-1. Bound 0 gives 0 instead of dividing by zero, and still uses up a
    // draw.
    uint32_t Next(uint32_t bound) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return bound ? static_cast<uint32_t>(state % bound) : 0;
    }
    // Works on a copy and applies 1 to 8 edits to it. Structural edits start at index 1 or later,
    // so byte 0 stays in place and the result is never empty.
    Bytes Mutate(const Bytes& base) {
        Bytes out = base.empty() ? Bytes{static_cast<uint8_t>(Next(4) & fuzz::kNoAudio)} : base;
        int edits = 1 + static_cast<int>(Next(8));
        for (int e = 0; e < edits; ++e) {
            size_t size = out.size();
            // at lies in 1..size. At size it is one past the end: an insertion appends there,
            // while the edits that need an existing byte do nothing.
            size_t at = 1 + Next(static_cast<uint32_t>(size));  // byte 0 holds the settings
            switch (Next(5)) {
                case 0:  // insert fresh operations
                    // 1 to 16 bytes go in at the same index, so later draws end up before earlier
                    // ones.
                    for (uint32_t n = 1 + Next(16); n > 0; --n) {
                        out.insert(out.begin() + static_cast<long>(at > out.size() ? out.size() : at),
                                   static_cast<uint8_t>(Next(256)));
                    }
                    break;
                case 1:  // drop a stretch
                    // With size 10 and at 4, Next(6) gives 0..5, so the erased range ends at
                    // 5..10: at least one byte goes, at most all from index 4 on.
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
                        // The length is capped by what is left and by 64: with size 10 and at 7 it
                        // is 1..3.
                        size_t len = 1 + Next(static_cast<uint32_t>(size - at < 64 ? size - at : 64));
                        // The stretch is copied out first, because a vector may not insert a range
                        // of its own elements into itself.
                        Bytes part(out.begin() + static_cast<long>(at),
                                   out.begin() + static_cast<long>(at + len));
                        out.insert(out.begin() + static_cast<long>(at), part.begin(), part.end());
                    }
                    break;
                default:  // now and then with pixels, which cost far more a frame
                    // One time in eight both low bits are drawn freely; otherwise the mask clears
                    // everything outside kNoAudio.
                    out[0] = static_cast<uint8_t>(Next(8) == 0 ? Next(4) : Next(4) & fuzz::kNoAudio);
            }
            // Cut after each edit, not once at the end: a base of 1 MiB shrinks to 4096 bytes
            // after its first edit, so the remaining edits land in the part that is kept.
            if (out.size() > 4096)
                out.resize(4096);
        }
        return out;
    }
};

// The whole of `bytes` in a new file at `path`, or false with the reason.
bool WriteWhole(const std::filesystem::path& path, const Bytes& bytes, std::string* error) {
    // Opening for writing empties a file already at this path.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        *error = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Kept now, because fclose may overwrite errno.
    int saved = errno;
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here first. An
    // earlier write error keeps its own reason.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        *error = std::strerror(saved);
        std::error_code ignored;
        // Only a regular file is removed, so a device named as the target stays.
        if (std::filesystem::is_regular_file(path, ignored))
            std::filesystem::remove(path, ignored);  // an empty seed would pass for a real one
    }
    return ok;
}

}  // namespace

// Loads every input before any is played or written, so one unreadable file ends the run with
// status 2 at the start. Then it either writes the corpus or plays the given inputs followed by
// the mutated ones.
int main(int argc, char** argv) {
    long long extra = 0;
    uint64_t seed = 1;
    std::string corpusDir;
    cli::Options cli(
        "tumblewick-fuzz-run", "PATH...",
        "Plays fuzz inputs, replay scripts (*.txt) or folders of either through the whole game,\n"
        "checking every invariant after every frame, then inputs made by mutating them.");
    cli.Number("inputs", "N", 0, 1ll << 40, &extra, "after the given inputs, N more made by mutating them")
        .Custom("seed", "S", "the mutator's seed, 0 to 2^64-1 (default 1)",
                [&seed](const std::string& v) {
                    return harness::ParseNumber(v, ~0ull, &seed)
                               ? std::string()
                               : "takes a number 0..18446744073709551615 (decimal or 0x-hex), got " +
                                     cli::Options::Quote(v);
                })
        .Text("write-corpus", "DIR", &corpusDir, "write each input's encoding to DIR and stop")
        .Epilogue(
            "Exit status: 0 when no invariant broke, 1 when one did or a file cannot be written,\n"
            "2 for a bad argument or input.");
    std::vector<std::string> operands;
    // A negative status means carry on; any other is the exit status.
    if (int status = cli.Parse(argc, argv, &operands); status >= 0)
        return status;
    if (operands.empty())
        return cli.Misuse("no input given: name fuzz inputs, replay scripts or folders of them");
    std::vector<std::filesystem::path> paths(operands.begin(), operands.end());

    std::vector<std::pair<std::string, Bytes>> inputs;
    for (const auto& path : paths) {
        std::vector<std::filesystem::path> files;
        std::error_code failed;
        // A path that does not exist is no directory either, so it goes on as a file and Load
        // reports it.
        if (std::filesystem::is_directory(path, failed)) {
            for (std::filesystem::directory_iterator it(path, failed), end; !failed && it != end;
                 it.increment(failed)) {
                // Subfolders are passed over, not searched.
                if (it->is_regular_file(failed))
                    files.push_back(it->path());
            }
            if (failed)
                return Fail("cannot list " + harness::Quote(path.string()) + ": " + failed.message());
            if (files.empty())
                return Fail("the folder " + harness::Quote(path.string()) + " holds no inputs");
            // Directory order is unspecified; sorting keeps the play order, and the base each
            // mutator draw picks, the same from run to run.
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

    if (!corpusDir.empty()) {
        std::error_code made;
        std::filesystem::create_directories(corpusDir, made);
        // The error code is tested, not the return value, which is also false when the folder
        // already exists.
        if (made) {
            std::fprintf(stderr, "tumblewick-fuzz-run: cannot make %s: %s\n", corpusDir.c_str(),
                         made.message().c_str());
            return 1;
        }
        for (const auto& [name, bytes] : inputs) {
            // The folder and the extension are dropped: games/walk.txt becomes walk inside the
            // corpus folder.
            auto out = std::filesystem::path(corpusDir) / std::filesystem::path(name).stem();
            std::string error;
            if (!WriteWhole(out, bytes, &error)) {
                std::fprintf(stderr, "tumblewick-fuzz-run: cannot write %s: %s\n", out.c_str(),
                             error.c_str());
                return 1;
            }
        }
        std::printf("%zu seed inputs written to %s\n", inputs.size(), corpusDir.c_str());
        return 0;
    }

    auto start = std::chrono::steady_clock::now();
    // The multiplier is odd, so different seeds give different states. The added 1 gives seed 0
    // the state 1; a zero state would stay zero through every shift and xor.
    Mutator mutator{seed * 0x2545F4914F6CDD1Dull + 1};
    // With 3 files and 5 extra, i = 0..2 plays the files and i = 3..7 the mutations, the first
    // named "mutated input 3".
    long long total = static_cast<long long>(inputs.size()) + extra;
    for (long long i = 0; i < total; ++i) {
        // Declared outside the branch because input may point to it until the end of this pass.
        Bytes made;
        const Bytes* input;
        std::string name;
        if (i < static_cast<long long>(inputs.size())) {
            input = &inputs[static_cast<size_t>(i)].second;
            name = inputs[static_cast<size_t>(i)].first;
        } else {
            // Bases come only from the given inputs, so mutations do not build on one another.
            const Bytes& base =
                inputs.empty() ? Bytes() : inputs[mutator.Next(static_cast<uint32_t>(inputs.size()))].second;
            made = mutator.Mutate(base);
            input = &made;
            name = "mutated input " + std::to_string(i);
        }
        harness::Violation violation;
        if (!fuzz::Play(input->data(), input->size(), &violation)) {
            // A fixed name in the current folder: each failing run replaces the file of the one
            // before. The run stops at the first broken invariant, with status 1 even if saving
            // fails.
            const char* saved = "fuzz-failure.bin";
            std::string error;
            if (WriteWhole(saved, *input, &error))
                std::fprintf(stderr, "tumblewick-fuzz-run: %s: invariant broken: %s (input saved as %s)\n",
                             name.c_str(), violation.text, saved);
            else
                std::fprintf(stderr, "tumblewick-fuzz-run: %s: invariant broken: %s (input not saved: %s)\n",
                             name.c_str(), violation.text, error.c_str());
            return 1;
        }
    }
    // Covers playing and mutating but not loading, since the clock started after the files were
    // read.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fuzz::Played played = fuzz::PlayedSoFar();
    std::printf("%lld inputs in %.2f s (%.0f/s), %.0f frames an input, no invariant broken\n", total, seconds,
                seconds > 0 ? static_cast<double>(total) / seconds : 0.0,
                total > 0 ? static_cast<double>(played.frames) / static_cast<double>(total) : 0.0);
    return 0;
}
