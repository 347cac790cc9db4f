// Identities of the transform that hold for every supported length, and the handling of lengths
// the engine does not transform.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "engine/xfft.h"
#include "support_engine.h"

namespace {

// Each test runs with the size set to N and the entries from N on filled with sentinels, which
// TearDown checks after the body.
class TransformIdentity : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { FillSentinel(N); }
    // Every identity must also leave the entries beyond N alone.
    void TearDown() override { EXPECT_TRUE(SentinelIntact(N)) << "entries from N on were touched"; }

    // N is declared before size because members are initialised in declaration order and size
    // reads N.
    const int N = GetParam();
    ScopedSize size{N};
};

TEST_P(TransformIdentity, UnitImpulseGivesExactlyOneEverywhere)
{
    // Only the j = 0 butterflies ever meet the non-zero entry and they apply no twiddle, so each
    // output is 1 built by exact additions; zero entries stay zero under any twiddle, and
    // ASSERT_EQ takes −0 as 0.
    for (int n = 0; n < N; ++n)
        FFTData[n] = {0.0f, 0.0f};
    FFTData[0] = {1.0f, 0.0f};
    TestEngine().Transform();
    for (int k = 0; k < N; ++k) {
        ASSERT_EQ(FFTData[k].re, 1.0f) << "k=" << k;
        ASSERT_EQ(FFTData[k].im, 0.0f) << "k=" << k;
    }
}

TEST_P(TransformIdentity, ConstantGivesExactlyNTimesValueAtZeroAndZeroElsewhere)
{
    const FFTComplex values[] = {{1.0f, 0.0f}, {-1.5f, 0.0f}, {12345.0f, 0.0f}, {-32768.0f, 0.0f},
                                 {0.25f, -3.0f}};
    for (const FFTComplex v : values) {
        // Sums of equal values double exactly and their differences are exactly zero, so bin 0
        // must be v·N and every other bin 0 with no tolerance; e.g. −32768 at N = 65536 gives
        // −2^31, still exact in float.
        for (int n = 0; n < N; ++n)
            FFTData[n] = v;
        TestEngine().Transform();
        ASSERT_EQ(FFTData[0].re, v.re * static_cast<float>(N)) << "v=" << v.re;
        ASSERT_EQ(FFTData[0].im, v.im * static_cast<float>(N)) << "v=" << v.re;
        for (int k = 1; k < N; ++k) {
            ASSERT_EQ(FFTData[k].re, 0.0f) << "v=" << v.re << " k=" << k;
            ASSERT_EQ(FFTData[k].im, 0.0f) << "v=" << v.re << " k=" << k;
        }
    }
}

TEST_P(TransformIdentity, ComplexExponentialPeaksAtItsBinForBothSigns)
{
    const int bins[] = {1, 3, N / 4 - 1, N / 2, N - 1};
    for (const int k0 : bins) {
        for (const int sign : {+1, -1}) {
            for (int n = 0; n < N; ++n) {
                // n·k0 is reduced mod N in 64-bit arithmetic before scaling: the product reaches
                // about 4.3e9 at N = 65536, beyond int, and the reduced angle stays within one
                // turn.
                const long double a = sign * 6.283185307179586476925L * ((1LL * n * k0) % N) / N;
                FFTData[n] = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
            }
            TestEngine().Transform();
            // Frequency −k0 lands in bin N − k0, and k0 = N/2 on itself; e.g. N = 16, k0 = 3 peaks
            // at 13.
            const int peak = sign > 0 ? k0 : (N - k0) % N;
            // The tolerance grows with N, so against the peak value N it stays at 2e-6.
            const double tol = 2e-6 * N;
            for (int k = 0; k < N; ++k) {
                const double expectRe = k == peak ? N : 0.0;
                ASSERT_NEAR(FFTData[k].re, expectRe, tol) << "k0=" << k0 << " sign=" << sign << " k=" << k;
                ASSERT_NEAR(FFTData[k].im, 0.0, tol) << "k0=" << k0 << " sign=" << sign << " k=" << k;
            }
        }
    }
}

TEST_P(TransformIdentity, RealInputGivesConjugateSymmetryWithRealEnds)
{
    std::mt19937 rng(1000 + N);
    FillRandomSamples(rng, N);
    TestEngine().Transform();
    double peak = 0;
    for (int k = 0; k < N; ++k)
        peak = std::max(peak, std::hypot(double(FFTData[k].re), double(FFTData[k].im)));
    // Tolerance is relative to the largest output magnitude; the imaginary parts at k = 0 and N/2
    // must instead be exactly zero.
    const double tol = 5e-7 * peak;
    for (int k = 1; k < N; ++k) {
        ASSERT_NEAR(FFTData[N - k].re, FFTData[k].re, tol) << "k=" << k;
        ASSERT_NEAR(FFTData[N - k].im, -FFTData[k].im, tol) << "k=" << k;
    }
    EXPECT_EQ(FFTData[0].im, 0.0f);
    EXPECT_EQ(FFTData[N / 2].im, 0.0f);
}

TEST_P(TransformIdentity, TransformTwiceGivesNTimesReversedInput)
{
    std::mt19937 rng(2000 + N);
    FillRandomComplex(rng, N);
    std::vector<FFTComplex> x(FFTData, FFTData + N);
    TestEngine().Transform();
    TestEngine().Transform();
    // The inputs are at most 1 in each part, so N*sqrt(2) bounds the outputs.
    const double tol = 1e-6 * N;
    for (int n = 0; n < N; ++n) {
        // The forward transform applied twice gives N·x[(−n) mod N]: output 0 is N·x[0], output 1
        // is N·x[N − 1].
        const FFTComplex& expect = x[(N - n) % N];
        ASSERT_NEAR(FFTData[n].re, double(N) * expect.re, tol) << "n=" << n;
        ASSERT_NEAR(FFTData[n].im, double(N) * expect.im, tol) << "n=" << n;
    }
}

INSTANTIATE_TEST_SUITE_P(AllSizes, TransformIdentity, ::testing::ValuesIn(kAllSizes));

// Lengths outside the table: positive ones clear their entries, the others change nothing; in
// both cases nothing from max(N, 0) on is touched.
class UnsupportedSize : public ::testing::TestWithParam<int> {};

TEST_P(UnsupportedSize, ClearsItsEntriesAndNothingElse)
{
    const int N = GetParam();
    ScopedSize size{N};
    std::mt19937 rng(7);
    FillRandomComplex(rng, kMaxFFTSize);
    std::vector<FFTComplex> before(FFTData, FFTData + kMaxFFTSize);
    TestEngine().Transform();
    for (int n = 0; n < kMaxFFTSize; ++n) {
        // For N ≤ 0 no index is below N, so every entry must keep its exact bits; for N = 32 only
        // entries 0 to 31 are cleared.
        const bool cleared = n < N;
        if (cleared) {
            ASSERT_EQ(FFTData[n].re, 0.0f) << "n=" << n;
            ASSERT_EQ(FFTData[n].im, 0.0f) << "n=" << n;
        } else {
            ASSERT_EQ(std::memcmp(&FFTData[n], &before[n], sizeof(FFTComplex)), 0) << "n=" << n;
        }
    }
}

// Powers of two that are not powers of four (32, 8, 2, 32768), powers of four below 16 (4, 1),
// other lengths, zero and negatives.
INSTANTIATE_TEST_SUITE_P(NotPowersOfFourFrom16, UnsupportedSize,
                         ::testing::Values(32, 8, 4, 2, 1, 17, 100, 1000, 32768, 0, -1, -64, -65536));

} // namespace
