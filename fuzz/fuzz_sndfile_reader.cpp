// libFuzzer entry: every input is a sound file for the libsndfile harness. A violated check is
// reported and ends the run with a trap, so the fuzzer keeps the input as a crash.
#include <cstdio>

#include "sndfile_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string error = CheckSndfileInput(data, size);
    if (!error.empty()) {
        std::fprintf(stderr, "sndfile harness: %s\n", error.c_str());
        __builtin_trap();
    }
    return 0;
}
