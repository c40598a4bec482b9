// The libFuzzer entry: every input is a game from start-up; a broken
// invariant is a crash, so libFuzzer keeps the input that caused it.
#include <cstdio>
#include <cstdlib>

#include "tools/fuzz/fuzz_run.h"

namespace {

// At the end of a run, what the inputs played: the rate goes with it.
void SayPlayed() {
    fuzz::Played p = fuzz::PlayedSoFar();
    if (p.inputs > 0)
        std::fprintf(stderr, "tumblewick-fuzz: %lld inputs played %lld frames, %.0f frames an input\n",
                     p.inputs, p.frames, static_cast<double>(p.frames) / static_cast<double>(p.inputs));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::atexit(&SayPlayed);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    harness::Violation violation;
    if (!fuzz::Play(data, size, &violation)) {
        std::fprintf(stderr, "invariant broken: %s\n", violation.text);
        std::abort();
    }
    return 0;
}
