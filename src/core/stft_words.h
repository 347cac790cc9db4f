// A short-time synthesis request from the words people give for it (trevask-cli stft's options, the
// Python module's keywords): one set of checks and one message for each fault, in the program's
// language.
#pragma once

#include <optional>
#include <string>

#include "core/stft_synthesis.h"

// The words, as typed; the defaults are trevask-cli's.
struct StftWords {
    std::string mode = "swap";
    std::string window = "hann";  // ParseWindowSpec
    std::string length = "32ms";  // ParseStftLength: milliseconds or samples
    std::string hop = "1/4";      // ParseStftHop: a fraction of the length or samples
    int padFactor = 1;
    std::string seed = "0";       // decimal digits, 0 .. 2^64 - 1
    std::string snr;              // "" for no noise, else a finite number of dB
    std::string scale = "peak";
    bool bSecondSound = false;    // whether a second sound is given
};

// The request the words name, with lengths in samples at rate (for a length in milliseconds);
// paths, output and threads are left at their defaults. Checked in this order: the mode, whether it
// takes the sounds given, the window, the length's text, the hop, the seed, the SNR, the scale, then
// the parameters together (CheckStftParameters). On the first fault nothing, with its text in error.
std::optional<StftRequest> StftRequestFromWords(const StftWords& words, uint32_t rate, std::string& error);
