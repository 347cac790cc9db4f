// A change of sample rate by a rational factor up/down, computed as MATLAB's resample(x, up, down)
// computes it with its default filter, so that measures defined on that function (the
// intelligibility measures of core/intelligibility.h) see the same samples.
//
// The signal is upsampled by inserting up-1 zeros after every sample, low-pass filtered by a
// linear-phase FIR filter of L = 2*10*max(up, down) + 1 taps and kept at every down-th sample. The
// filter's delay is removed: output sample k is the filtered, upsampled signal at index
// k*down + (L-1)/2. Samples before and after the input count as zero. Everything is computed in
// double precision, directly from the input samples (polyphase: only the taps that meet a nonzero
// sample of the upsampled signal are summed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct ResamplingRatio {
    int64_t up = 1;
    int64_t down = 1;
};

// up/down in lowest terms (both divided by their greatest common divisor); both must be >= 1.
// 10000/16000 gives 5/8, 10000/44100 gives 100/441, 10000/8000 gives 5/4.
ResamplingRatio ReducedRatio(int64_t up, int64_t down);

// The anti-aliasing filter for the reduced ratio: with m = max(up, down) and M = 10*m, the
// L = 2*M + 1 taps h[n] = sinc((n - M) / m) * w[n], n = 0 .. L-1, where sinc(t) = sin(pi t)/(pi t)
// (the ideal low-pass with cutoff 1/m of the Nyquist frequency) and w the Kaiser window with
// beta = 5 (I0(5 sqrt(1 - ((n - M)/M)^2)) / I0(5)), scaled so that the taps sum to up (unit gain
// at zero frequency after the zeros inserted by upsampling). Costs L Bessel-series evaluations.
std::vector<double> ResamplingFilter(ResamplingRatio ratio);

// x resampled by the reduced ratio: ceil(x.size() * up / down) samples. With up == down the input
// itself. Empty input gives empty output.
std::vector<double> ResampleRational(std::span<const double> x, ResamplingRatio ratio);
// The same with the filter designed once by the caller (ResamplingFilter(ratio)), for several
// signals at one ratio.
std::vector<double> ResampleRational(std::span<const double> x, ResamplingRatio ratio,
                                     std::span<const double> filter);
