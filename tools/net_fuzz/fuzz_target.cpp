/*
 * Aborts when the check fails, which libFuzzer reports as a crash.
 */
#include <cstdlib>

#include "tools/net_fuzz/net_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!netfuzz::CheckMessage(data, size))
        std::abort();
    return 0;
}
