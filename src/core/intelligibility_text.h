// The texts of the intelligibility measures' outcomes that give no value (core/intelligibility.h),
// in the program's language.
#pragma once

#include <cstddef>
#include <string>

#include "core/intelligibility.h"
#include "core/messages.h"

// The text of a status other than Scored: the lengths of the two signals (referenceLength,
// testLength), the rate asked for and, for TooShort, the frames left (nFrames) go into it.
// NonFiniteSample names the two signals by their parameter names "ref, test". "" for Scored.
std::string IntelligibilityStatusText(IntelligibilityStatus status, size_t referenceLength, size_t testLength,
                                      double rate, size_t nFrames, Language language);
