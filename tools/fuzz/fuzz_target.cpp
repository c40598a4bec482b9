// The libFuzzer entry: every input is a game from start-up; a broken
// invariant is a crash, so libFuzzer keeps the input that caused it.
#include <cstdio>
#include <cstdlib>

#include "tools/fuzz/fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    harness::Violation violation;
    if (!fuzz::Play(data, size, &violation)) {
        std::fprintf(stderr, "invariant broken: %s\n", violation.text);
        std::abort();
    }
    return 0;
}
