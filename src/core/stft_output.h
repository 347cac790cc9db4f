// The inner parts of the short-time synthesis (not for other callers): the finished samples, rounded
// to 16 bits, straight to their destination or held in a spill file until the gain is known.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "core/stft_synthesis.h"

namespace stft_parts {

// Where the finished 16-bit samples go, a block at a time: false when they could not be kept.
using SampleOut = std::function<bool(const int16_t* samples, size_t count)>;

// The output samples as they are finished: straight into the file when no gain is to come, else
// as floats in an unnamed temporary file until the gain is known.
class OutputSink {
public:
    OutputSink(const SampleOut& out, StftScale scale);

    void Put(const double* values, size_t count);

    // Writes what was held, scaled by gain. The held values are read back and rounded in chunks
    // on up to nThreads threads at once (each sample on its own, so in any order; chunks whose
    // thread the system would not start are rounded by the calling thread), and the chunks are
    // written in order.
    bool Complete(double gain, int nThreads);

    double Peak() const { return peak; }
    // Of the samples put, for a sink that scales to a level (StftScale::Rms), else 0.
    double Rms() const { return nCount > 0 ? std::sqrt(sumSquares / static_cast<double>(nCount)) : 0.0; }
    int64_t Clipped() const { return nClipped; }

private:
    // The held values could not be kept: the system's reason goes with the file's failure.
    void Fail();

    struct FileClose {
        void operator()(FILE* f) const { std::fclose(f); }
    };
    const SampleOut& out;
    StftScale scale;
    std::unique_ptr<FILE, FileClose> spill;
    std::vector<float> floats;
    std::vector<int16_t> samples;
    double peak = 0.0, sumSquares = 0.0;
    int64_t nCount = 0, nClipped = 0;
    bool bFailed = false;
};

} // namespace stft_parts
