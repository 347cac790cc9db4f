// The checks that come before a synthesis writes anything, and the text of every outcome of a
// synthesis: one rule for the dialog's synthesis command and trevask-cli. The dialog checks in this
// order, with its save dialog between the second and the third: both files open, the memory the
// synthesis needs, one sample rate; then the file is created and written (SynthStatus).
#pragma once

#include <cstdint>
#include <string>

#include "core/synthesis.h"

enum class SynthCheck {
    Passed,
    SourcesMissing, // a source holds no open file
    NoMemory,       // a buffer the synthesis needs could not be allocated
    RatesDiffer,    // the two files have different sample rates
};

// The checks before the output is chosen: both files open (the first looked at first; null holds
// no file), then bMemory: the output buffer, both spectrum arrays and the synthesis's copies are
// allocated.
SynthCheck CheckSynthSources(const CXWave* wave1, const CXWave* wave2, bool bMemory);

// The check once the output is chosen: both files at one sample rate.
SynthCheck CheckSampleRates(const CXWave& wave1, const CXWave& wave2);

// The phase factor k at transform length N: usable while the largest linear phase term,
// 2*pi*|k|*(N/2 - 1) at the last bin, is finite and below 2^24. Past that a single-precision
// phase cannot be held to within a radian and the result is noise (or silence) instead of a
// shifted sound.
bool IsPhaseFactorUsable(float k, int N);
// The bound on |k| at N: 2^24 / (2*pi*(N/2 - 1)) (infinite when N/2 - 1 is not positive).
double PhaseFactorBound(int N);
// "" for a usable k, else the refusal naming k (as typed when given, else its shortest text), N and
// the bound, in the program's language.
std::string PhaseFactorRefusal(float k, int N, const std::string& typed = {});

// The text of an outcome in the program's language; "" for Passed and for Written.
std::string SynthCheckText(SynthCheck check);
std::string SynthStatusText(SynthStatus status);
