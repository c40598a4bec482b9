/*
 * Feeds each libFuzzer input to CheckJournal and aborts on false, which libFuzzer reports as a
 * crash.
 */
#include <cstdlib>

#include "tools/journal_fuzz/journal_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!journalfuzz::CheckJournal(data, size))
        std::abort();
    return 0;
}
