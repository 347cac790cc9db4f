// The ranges the arithmetic can hold, as rules: which signal-to-noise ratios the short-time
// synthesis's noise can be computed at, how many workers a call may start, and whether a computed
// result is a result at all (not overflowed to infinities or NaNs, not lost to zeros). One home for
// these rules: trevask-cli and the Python module ask here.
#pragma once

#include <functional>
#include <optional>
#include <string>

enum class StftStatus; // core/stft_synthesis.h

// ---- the noise's signal-to-noise ratio ----------------------------------------------------------
//
// The noise added to a sound has the standard deviation sigma = rms * 10^(-snr/20) and values of at
// most 8.6 sigma (the largest normal value the generator draws from 53-bit uniforms); a sound's
// values and the noise's are held in single precision and a window's transform sums up to 65536 of
// them. At -300 dB sigma is 10^15 times the sound's RMS: for a sound on the 16-bit scale (RMS up to
// 32768) a window's sum stays below 2e25, far inside single precision (3.4e38, reached near
// -565 dB), and the sound is already 10^-15 of the noise, far below the single-precision rounding of
// the sum (2^-24, -144 dB): a lower ratio gives the same noise alone. At +300 dB the noise is
// 10^-15 of the sound, below the same rounding: a higher ratio gives the sound alone. So the ratio
// is a finite number of decibels from kMinSnrDb to kMaxSnrDb; a sound whose values are far beyond
// the 16-bit scale can still overflow at a low ratio, which the result check below refuses.
inline constexpr double kMinSnrDb = -300.0;
inline constexpr double kMaxSnrDb = 300.0;
bool IsSnrComputable(double snrDb);
// The refusal of a ratio (as typed) that is not, naming the range, in the program's language.
std::string SnrRefusal(const std::string& typed);

// ---- workers --------------------------------------------------------------------------------------

// The most workers (threads) any call starts.
inline constexpr int kMaxWorkers = 256;
// The workers of a request: 0 asks for one per core (at least 1, at most kMaxWorkers), 1 ..
// kMaxWorkers as given; nothing for any other number.
std::optional<int> WorkerCount(long long requested);

// ---- computed results ------------------------------------------------------------------------------

// What became of a result computed from finite values.
enum class ResultCheck {
    Usable,
    NotFinite,  // a value overflowed to an infinity or a NaN (the inputs too large)
    LostToZero, // every value came out zero although an input value was not (the inputs too small)
};

// The largest magnitude so far, given one more value: the larger of the two, and NaN once a value
// was NaN (std::max would pass a NaN over).
double PeakWith(double peak, double value);
// The check of a result whose largest magnitude (PeakWith over its values) is peak; bInputHeard:
// an input value it was computed from was not zero (asked only when the result is all zeros).
template <class InputHeard>
ResultCheck CheckResult(double peak, const InputHeard& bInputHeard)
{
    if (!(peak <= 1.7976931348623157e308)) // an infinity or a NaN
        return ResultCheck::NotFinite;
    return peak == 0.0 && bInputHeard() ? ResultCheck::LostToZero : ResultCheck::Usable;
}
// The same for values of their own.
ResultCheck CheckResultValues(const float* values, long long count, bool bInputHeard);
// Whether any of count values is not zero.
bool AnyHeard(const float* values, long long count);

// The status of a short-time synthesis whose computed values have the largest magnitude peak and
// are written times gain, rounded: Written when that is usable, else NotFinite, or LostToZero when
// every written sample is 0 (the computed values all zero, or too small for the 16-bit samples even
// at the peak scale's largest gain) although its first sound is not silent over the output's length
// (bSoundHeard, asked only then).
StftStatus StftResultStatus(double peak, double gain, const std::function<bool()>& bSoundHeard);

// The refusal of a result that is not Usable, naming what was computed, in the program's language.
std::string ResultCheckText(ResultCheck check, const std::string& what);
