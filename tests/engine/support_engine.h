// Helpers shared by the engine tests: the one engine, the supported sizes, random inputs and an
// independent long double reference transform.
#pragma once

#include <complex>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/xfft.h"

using LongComplex = std::complex<long double>;

// The program's one engine, constructed on first use. Tests set nSize as they need.
CXFFT& TestEngine();

// Every length the engine transforms.
inline constexpr int kAllSizes[] = {16, 64, 256, 1024, 4096, 16384, 65536};

// Restores nSize when a test ends, so that tests do not depend on each other's lengths.
class ScopedSize {
public:
    explicit ScopedSize(int n) : saved_(TestEngine().nSize) { TestEngine().nSize = n; }
    ~ScopedSize() { TestEngine().nSize = saved_; }
    ScopedSize(const ScopedSize&) = delete;
    ScopedSize& operator=(const ScopedSize&) = delete;

private:
    int saved_;
};

// Writes N complex values with both parts uniform in [-1, 1] into FFTData.
void FillRandomComplex(std::mt19937& rng, int N);
// Writes N real values, whole numbers in the signed 16-bit range, into FFTData (imaginary parts 0).
void FillRandomSamples(std::mt19937& rng, int N);
// Fills FFTData entries N .. 65535 with a recognisable pattern and checks it later.
void FillSentinel(int N);
bool SentinelIntact(int N);

// Copies FFTData[0 .. N-1] into long double complex values.
std::vector<LongComplex> CopyInput(int N);

// Forward DFT X[k] = sum x[n] e^(-2 pi i n k / N), in long double.
// ReferenceFft: recursive radix-2 for N a power of two. DirectDftBin: one bin by the definition.
std::vector<LongComplex> ReferenceFft(const std::vector<LongComplex>& x);
LongComplex DirectDftBin(const std::vector<LongComplex>& x, int k);

// Largest |X[k]| - |Y[k]| style measures over two spectra.
long double MaxMagnitude(const std::vector<LongComplex>& x);
long double MaxErrorAgainst(const std::vector<LongComplex>& reference, int N); // vs FFTData
