// The inner parts of the short-time synthesis (not for other callers): every frame of a plan on
// the request's threads, overlap-added in order and divided by the window energy.
#pragma once

#include "core/stft_frames.h"
#include "core/stft_output.h"

namespace stft_parts {

// Every frame of the plan analysed, modified and overlap-added; the scaled samples go to out.
// meanSquare1: sound 1's mean square (used by the RMS scale). Sets outcome's status (Written,
// Cancelled, CannotWrite), gain, clipped and sample count.
void RunFrames(Plan& plan, double meanSquare1, const SampleOut& out, const StftProgress& progress,
               StftOutcome& outcome);

} // namespace stft_parts
