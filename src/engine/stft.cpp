/*
 * Chooses transform lengths, measures how evenly a window hopped by H covers the samples, and
 * turns frames into spectra and back. StftFrameWork keeps one plan and one buffer that Analyse and
 * SynthesiseAdd both overwrite in place, so one object handles one frame at a time.
 */
#include "engine/stft.h"

#include <algorithm>

int StftTransformLength(int L, int padFactor)
{
    // Widened so the product cannot overflow int; for example L = 1000 with padFactor 2 gives
    // 2000, and the loop passes 16, 64, 256 and 1024 before returning 4096.
    const long long padded = static_cast<long long>(L) * padFactor;
    for (int M = 16; M <= kMaxFFTSize; M *= 4)
        if (M >= padded)
            return M;
    return 0;
}

double OverlapFloor(const std::vector<double>& window, int H)
{
    if (H <= 0 || window.empty())
        return 0.0;
    // -1 marks lowest as not yet set, since every sum of squares is non-negative.
    double lowest = -1.0, highest = 0.0;
    for (int r = 0; r < H; ++r) {
        double sum = 0.0;
        for (size_t n = static_cast<size_t>(r); n < window.size(); n += static_cast<size_t>(H))
            sum += window[n] * window[n];
        lowest = lowest < 0.0 ? sum : std::min(lowest, sum);
        highest = std::max(highest, sum);
    }
    return highest > 0.0 ? lowest / highest : 0.0;
}

StftFrameWork::StftFrameWork(const StftGeometry& geometry_, const std::vector<double>& window_)
    : geometry(geometry_), window(window_), plan(geometry_.M), buffer(MakeFftBuffer(std::max(geometry_.M, 16)))
{
}

void StftFrameWork::Analyse(const float* values, FFTComplex* bins)
{
    const int L = geometry.L, M = geometry.M;
    FFTComplex* x = buffer.get();
    for (int n = 0; n < L; ++n)
        x[n] = FFTComplex{static_cast<float>(values[n] * window[n]), 0.0f};
    for (int n = L; n < M; ++n)
        x[n] = FFTComplex{0.0f, 0.0f};
    plan.Transform(x);
    std::copy_n(x, geometry.Bins(), bins);
}

void StftFrameWork::SynthesiseAdd(const FFTComplex* bins, double* out)
{
    // The forward transform of the conjugated Hermitian spectrum is M times the inverse transform
    // of the spectrum (whose values are real).
    const int M = geometry.M, half = M / 2;
    FFTComplex* z = buffer.get();
    // The imaginary parts of bins 0 and M/2 are dropped so that the spectrum is exactly Hermitian.
    z[0] = FFTComplex{bins[0].re, 0.0f};
    z[half] = FFTComplex{bins[half].re, 0.0f};
    for (int k = 1; k < half; ++k) {
        z[k] = FFTComplex{bins[k].re, -bins[k].im};
        z[M - k] = bins[k];
    }
    plan.Transform(z);
    const double scale = 1.0 / M;
    for (int n = 0; n < geometry.L; ++n)
        out[n] += window[n] * (static_cast<double>(z[n].re) * scale);
}
