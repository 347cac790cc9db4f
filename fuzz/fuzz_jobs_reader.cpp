// libFuzzer entry: every input is a jobs file or a recipe for the jobs harness. A violated check is
// reported and ends the run with a trap, so the fuzzer keeps the input as a crash.
#include <cstdio>

#include "jobs_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string error = CheckJobsInput(data, size);
    if (!error.empty()) {
        std::fprintf(stderr, "jobs harness: %s\n", error.c_str());
        __builtin_trap();
    }
    return 0;
}
