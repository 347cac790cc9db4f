/*
 * Backs the engine tests with one lazily built CXFFT, fillers that write random or marker values
 * into the process-wide FFTData array, and a long double DFT to compare against. A test fills
 * FFTData, keeps a copy through CopyInput and runs the engine. It then measures FFTData against
 * ReferenceFft or DirectDftBin with MaxErrorAgainst, and SentinelIntact shows whether anything
 * past N was written.
 */
#include "support_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CXFFT& TestEngine()
{
    // Built on the first call and shared by all later calls, so an nSize one test sets carries
    // over unless a ScopedSize restores it.
    static CXFFT engine;
    return engine;
}

void FillRandomComplex(std::mt19937& rng, int N)
{
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int n = 0; n < N; ++n) {
        FFTData[n].re = dist(rng);
        FFTData[n].im = dist(rng);
    }
}

void FillRandomSamples(std::mt19937& rng, int N)
{
    std::uniform_int_distribution<int> dist(-32768, 32767);
    for (int n = 0; n < N; ++n)
        FFTData[n] = {static_cast<float>(dist(rng)), 0.0f};
}

namespace {
FFTComplex SentinelValue(int n)
{
    // Every index gets its own pair; SentinelIntact compares bits with memcmp, so any write at all
    // shows, even one that stores an equal value of another sign of zero.
    return {static_cast<float>(n) + 0.25f, -static_cast<float>(n) - 0.5f};
}
} // namespace

void FillSentinel(int N)
{
    // std::max makes a negative N mark the whole array.
    for (int n = std::max(N, 0); n < kMaxFFTSize; ++n)
        FFTData[n] = SentinelValue(n);
}

bool SentinelIntact(int N)
{
    for (int n = std::max(N, 0); n < kMaxFFTSize; ++n) {
        const FFTComplex s = SentinelValue(n);
        if (std::memcmp(&s, &FFTData[n], sizeof s) != 0)
            return false;
    }
    return true;
}

std::vector<LongComplex> CopyInput(int N)
{
    std::vector<LongComplex> x(N);
    for (int n = 0; n < N; ++n)
        x[n] = LongComplex(FFTData[n].re, FFTData[n].im);
    return x;
}

namespace {
const long double kTwoPiL = 6.283185307179586476925286766559005768L;

// Splits the samples at x, x+stride, ... into even and odd halves by doubling the stride. It then
// joins them with butterflies; as the header says, N must be a power of two.
void Radix2(const LongComplex* x, int stride, int N, LongComplex* out)
{
    if (N == 1) {
        out[0] = x[0];
        return;
    }
    const int h = N / 2;
    Radix2(x, stride * 2, h, out);          // even samples -> out[0 .. h-1]
    Radix2(x + stride, stride * 2, h, out + h); // odd samples -> out[h .. N-1]
    for (int k = 0; k < h; ++k) {
        const long double a = -kTwoPiL * k / N;
        // For N = 4 and k = 1 the twiddle is e^(-i pi/2) = -i.
        const LongComplex w(std::cos(a), std::sin(a));
        const LongComplex e = out[k], o = w * out[k + h];
        out[k] = e + o;
        out[k + h] = e - o;
    }
}
} // namespace

std::vector<LongComplex> ReferenceFft(const std::vector<LongComplex>& x)
{
    std::vector<LongComplex> out(x.size());
    Radix2(x.data(), 1, static_cast<int>(x.size()), out.data());
    return out;
}

LongComplex DirectDftBin(const std::vector<LongComplex>& x, int k)
{
    // A long long product keeps n*k from overflowing: 65535 * 65535 is about 4.29e9.
    const long long N = static_cast<long long>(x.size());
    LongComplex sum = 0;
    for (long long n = 0; n < N; ++n) {
        // Reduce n*k modulo N first so that the angle stays small and exact.
        const long double a = -kTwoPiL * static_cast<long double>((n * k) % N) / N;
        sum += x[n] * LongComplex(std::cos(a), std::sin(a));
    }
    return sum;
}

long double MaxMagnitude(const std::vector<LongComplex>& x)
{
    long double m = 0;
    for (const LongComplex& v : x)
        m = std::max(m, std::abs(v));
    return m;
}

long double MaxErrorAgainst(const std::vector<LongComplex>& reference, int N)
{
    long double m = 0;
    for (int k = 0; k < N; ++k)
        m = std::max(m, std::abs(LongComplex(FFTData[k].re, FFTData[k].im) - reference[k]));
    return m;
}
