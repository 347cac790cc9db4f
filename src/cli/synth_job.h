// A synthesis job of trevask-cli from the values a user names, whether as the synth command's
// arguments or as a row of a jobs file: one set of checks, one message for each fault.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/jobs.h"

// The named values as text; "" for a value not given.
struct SynthJobFields {
    std::string file1, pos1, file2, pos2, n, ampl, phase, k, invert, output, recipe;
    bool bKGiven = false; // k was named, even as "" (which is refused rather than read as 0)
};

// The job the fields name. file1, file2, n, ampl, phase and output must be given; pos1, pos2 and k
// default to 0 (a k named but empty is refused), invert to false (it is read as 1, true, yes, on or
// 0, false, no, off, in any case), recipe to none (paths are taken as they are). On the first value
// that is missing or malformed (in the order of the fields) nothing, with the reason in the user's
// language in error. k keeps its text for the recipe.
std::optional<SynthJob> BuildSynthJob(const SynthJobFields& fields, std::string& error);

// The single values, by the same rules and with the same messages (a spectrum job uses them too);
// each false with the reason in error.
// A value that must be given: not "".
bool NeedValue(const std::string& text, const char* name, std::string& error);
// The first frame of a window: decimal digits up to 2^31 - 1; "" is 0.
bool ReadPosition(const std::string& text, const char* name, int32_t& nPos, std::string& error);
// A switch read as invert is (1, true, yes, on or 0, false, no, off, in any case; "" is false).
bool ReadSwitch(const std::string& text, const char* name, bool& value, std::string& error);
// N: one of the program's transform lengths (core/fft_sizes.h).
bool ReadSize(const std::string& text, int& N, std::string& error);
// The message for a transform length value that is not one of them.
std::string BadSizeText(const std::string& value);
