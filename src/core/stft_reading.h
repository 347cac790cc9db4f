// The inner parts of the short-time synthesis shared by its files (not for other callers): one
// sound as the synthesis reads it, and the plan of a request once its sounds are known.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/stft_synthesis.h"
#include "engine/fft_plan.h"
#include "engine/stft.h"
#include "sound/xwave.h"

namespace stft_parts {

// One sound as the synthesis reads it: the first nLength values of its frames (channel means on the
// 16-bit scale, zero beyond nLength), plus white noise of standard deviation fSigma. The values come
// from pValues when the sound is held in memory, else from the open file.
struct SoundReader {
    CXWave wave;
    const float* pValues = nullptr;
    int nSource = 0;
    int64_t nLength = 0;
    double fSigma = 0.0;
    uint64_t nSeed = 0;
    std::vector<FFTComplex> decoded;

    // values[0 .. count-1] = sample start + i.
    void Read(int64_t start, int count, float* values)
    {
        decoded.resize(static_cast<size_t>(count));
        const int64_t from = std::max<int64_t>(start, 0);
        const int64_t to = std::min<int64_t>(start + count, nLength);
        std::fill_n(values, count, 0.0f);
        if (from < to && pValues) {
            std::copy(pValues + from, pValues + to, values + (from - start));
        } else if (from < to) {
            wave.DecodeWindowValues(static_cast<int32_t>(from), static_cast<int32_t>(to - from), decoded.data());
            for (int64_t n = from; n < to; ++n)
                values[n - start] = decoded[static_cast<size_t>(n - from)].re;
        }
        if (fSigma > 0.0)
            for (int64_t n = from; n < to; ++n)
                values[n - start] = static_cast<float>(values[n - start] + fSigma * StftNoise(nSeed, nSource, n));
    }
};

struct Plan {
    StftRequest request;
    StftGeometry geometry;
    std::vector<double> window;
    std::vector<double> norm; // sum_m w^2 at sample n, by (n + L) mod H
    int64_t nLength = 0;      // of the output
    int64_t nFrames = 0;
    double sigma[2] = {0.0, 0.0};
    std::vector<double> averageMagnitude; // PhaseAverageMagnitude
    const float* values[2] = {nullptr, nullptr}; // sounds held in memory, else null (read from the files)
};

} // namespace stft_parts
