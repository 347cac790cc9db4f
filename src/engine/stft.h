// The short-time transform of a whole sound and its inverse by overlap-add.
//
// Frame m of a sound x of nSamples values holds x[s_m .. s_m + L - 1] (zero outside the sound)
// times the window w, padded with zeros to the transform length M, with s_m = (m + 1) * H - L:
// the first frame ends H samples into the sound and the last starts before its end, so every
// sample lies under the same set of window positions, including the first and the last.
//
// The inverse is the least-squares overlap-add (Griffin and Lim, IEEE TASSP 32, 1984): each
// modified frame is transformed back, its first L values are multiplied by the window, added at
// s_m, and the sum is divided by sum_m w^2[n - s_m]. That sum is the same periodic function of n
// everywhere in the sound, so a window and hop whose sum has a zero give no sound back at all
// (OverlapFloor tells).
//
// Spectra are bins 0 .. M/2 of the unnormalised forward transform, single precision, as the
// engine computes them (engine/fft_plan.h).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/fft_plan.h"

struct StftGeometry {
    int L = 0; // window length in samples
    int H = 0; // hop in samples, 1 .. L
    int M = 0; // transform length: a length the engine transforms, >= L

    int Bins() const { return M / 2 + 1; }
    // First sample of frame m.
    int64_t FrameStart(int64_t m) const { return (m + 1) * H - L; }
    // The frames that hold samples of a sound of nSamples values (0 for an empty one).
    int64_t FrameCount(int64_t nSamples) const
    {
        return nSamples <= 0 ? 0 : (nSamples + L + H - 1) / H - 1;
    }
};

// The smallest transform length the engine has for a window of L samples padded by a factor
// (1, 2 or 4): the power of four at least padFactor * L; 0 when that is above 65536.
int StftTransformLength(int L, int padFactor);

// The smallest value of sum_j w^2[r + j H] over r = 0 .. H-1, relative to the largest: 0 when
// some sample gets no window energy (no reconstruction possible), small when the division
// amplifies the error of a modification a lot.
double OverlapFloor(const std::vector<double>& window, int H);

// The least OverlapFloor a synthesis accepts. The division by sum_m w^2 multiplies the rounding
// error of the single-precision frames (about 1e-3 of a 16-bit step's worth at full scale, summed
// over the frames under a sample) by 1 / sqrt of the sum where it is smallest: at 1e-4 of its
// largest the identity still comes back within a tenth of a step, while hops that leave a sample
// under only the far tails of the windows (Hann hopped by L - 4: 2.8e-9; Kaiser 8.6 hopped by L:
// 1.8e-6) give it back many steps off. Every window hopped by L/2 or less is far above it (the
// lowest, a Gaussian of sigma L/8 at L/2, is 0.037).
inline constexpr double kLeastOverlapFloor = 1e-4;

// The transform work of one thread: a plan, its buffer, the window. Not shared between threads.
class StftFrameWork {
public:
    // window: L values. Allocates the buffer once.
    StftFrameWork(const StftGeometry& geometry, const std::vector<double>& window);

    // Spectrum of one frame: values[0 .. L-1] times the window, zero-padded, transformed; bins
    // 0 .. M/2 into bins (M/2 + 1 entries).
    void Analyse(const float* values, FFTComplex* bins);

    // The real frame whose spectrum is bins (0 .. M/2; the rest follows by symmetry, the
    // imaginary parts of bins 0 and M/2 are not used): its first L values times the window,
    // added into out[0 .. L-1].
    void SynthesiseAdd(const FFTComplex* bins, double* out);

    const StftGeometry& Geometry() const { return geometry; }
    const std::vector<double>& Window() const { return window; }

private:
    StftGeometry geometry;
    std::vector<double> window;
    FftPlan plan;
    FftBuffer buffer;
};
