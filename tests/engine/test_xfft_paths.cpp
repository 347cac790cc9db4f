// Every code path of the engine gives the same transform bit for bit. The other engine tests run
// the path the processor picks by default; here the baseline path is run beside each other path
// the processor offers, on the same inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "engine/fft_paths.h"
#include "engine/xfft.h"
#include "support_engine.h"

namespace {

// Selects a path for the duration of a test and restores the one that was active.
class ScopedPath {
public:
    explicit ScopedPath(FftPath path) : saved_(ActiveFftPath()), selected_(SelectFftPath(path)) {}
    ~ScopedPath() { SelectFftPath(saved_); }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;
    bool Selected() const { return selected_; }

private:
    FftPath saved_;
    bool selected_;
};

// Magnitudes from 2^-40 to 2^40 in both parts, so that the rounding of each product's sum matters,
// and runs of zeros of both signs with a few small whole numbers, so that the signs of zero
// results show.
void FillWideRange(std::mt19937& rng, int N)
{
    std::uniform_real_distribution<float> mant(-1.0f, 1.0f);
    std::uniform_int_distribution<int> expo(-40, 40);
    for (int n = 0; n < N; ++n)
        FFTData[n] = {std::ldexp(mant(rng), expo(rng)), std::ldexp(mant(rng), expo(rng))};
}

void FillSignedZeros(std::mt19937& rng, int N)
{
    std::uniform_int_distribution<int> pick(0, 11);
    for (int n = 0; n < N; ++n) {
        const int r = pick(rng), i = pick(rng);
        FFTData[n] = {r < 2 ? float(r + 1) : (r % 2 ? -0.0f : 0.0f), i < 2 ? -float(i + 1) : (i % 2 ? -0.0f : 0.0f)};
    }
}

// An impulse at a position that lands in a different lane of the wide butterflies at each size.
void FillImpulse(std::mt19937& rng, int N)
{
    std::uniform_int_distribution<int> pos(0, N - 1);
    for (int n = 0; n < N; ++n)
        FFTData[n] = {0.0f, -0.0f};
    FFTData[pos(rng)] = {1.0f, -3.0f};
}

using Filler = void (*)(std::mt19937&, int);
const Filler kFillers[] = {FillRandomComplex, FillRandomSamples, FillWideRange, FillSignedZeros, FillImpulse};

// The transform of the current FFTData with the given path; FFTData is left as it was.
std::vector<FFTComplex> TransformWith(FftPath path, int N)
{
    const std::vector<FFTComplex> input(FFTData, FFTData + N);
    ScopedPath scoped(path);
    EXPECT_TRUE(scoped.Selected());
    TestEngine().Transform();
    std::vector<FFTComplex> out(FFTData, FFTData + N);
    std::copy(input.begin(), input.end(), FFTData);
    return out;
}

class PathsAgree : public ::testing::TestWithParam<int> {};

TEST_P(PathsAgree, WideTransformEqualsBaselineBitForBit)
{
    if (!FftPathAvailable(FftPath::Wide))
        GTEST_SKIP() << "this processor has no AVX2 and FMA";
    const int N = GetParam();
    ScopedSize size{N};
    std::mt19937 rng(7 * N + 1);
    for (size_t kind = 0; kind < std::size(kFillers); ++kind) {
        for (int round = 0; round < 3; ++round) {
            kFillers[kind](rng, N);
            const std::vector<FFTComplex> base = TransformWith(FftPath::Baseline, N);
            const std::vector<FFTComplex> wide = TransformWith(FftPath::Wide, N);
            for (int n = 0; n < N; ++n)
                ASSERT_EQ(std::memcmp(&base[n], &wide[n], sizeof(FFTComplex)), 0)
                    << "kind " << kind << " round " << round << " entry " << n << ": baseline (" << base[n].re
                    << ", " << base[n].im << "), wide (" << wide[n].re << ", " << wide[n].im << ")";
        }
    }
}

TEST_P(PathsAgree, WideTransformLeavesEntriesBeyondNAlone)
{
    if (!FftPathAvailable(FftPath::Wide))
        GTEST_SKIP() << "this processor has no AVX2 and FMA";
    const int N = GetParam();
    ScopedSize size{N};
    ScopedPath path(FftPath::Wide);
    std::mt19937 rng(N);
    FillRandomComplex(rng, N);
    FillSentinel(N);
    TestEngine().Transform();
    EXPECT_TRUE(SentinelIntact(N));
}

INSTANTIATE_TEST_SUITE_P(AllSizes, PathsAgree, ::testing::ValuesIn(kAllSizes));

TEST(FftPaths, BaselineIsAlwaysAvailableAndTheWidestIsTheDefault)
{
    EXPECT_TRUE(FftPathAvailable(FftPath::Baseline));
    TestEngine();
    EXPECT_EQ(ActiveFftPath(), FftPathAvailable(FftPath::Wide) ? FftPath::Wide : FftPath::Baseline);
}

TEST(FftPaths, UnavailablePathIsRefusedAndChangesNothing)
{
    if (FftPathAvailable(FftPath::Wide))
        GTEST_SKIP() << "every path is available on this processor";
    const FftPath before = ActiveFftPath();
    EXPECT_FALSE(SelectFftPath(FftPath::Wide));
    EXPECT_EQ(ActiveFftPath(), before);
}

} // namespace
