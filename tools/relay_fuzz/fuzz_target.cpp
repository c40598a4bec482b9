/*
 * Runs CheckInput on each libFuzzer input and aborts on false, which libFuzzer reports as a crash.
 */
#include <cstdlib>

#include "tools/relay_fuzz/relay_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!relayfuzz::CheckInput(data, size))
        std::abort();
    return 0;
}
