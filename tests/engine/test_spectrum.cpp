// Amplitude and unwrapped phase analysis of a window already loaded into the work buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/spectrum.h"
#include "support_engine.h"

namespace {

const float kPiF = 3.14159274f;
const long double kTwoPiL = 6.283185307179586476925286766559005768L;

struct Analysis {
    std::vector<SpectrumBin> bins = std::vector<SpectrumBin>(kSpectrumBins, SpectrumBin{1e-30f, 0.0f});
    SpectrumExtremes extremes = InitialSpectrumExtremes();
};

// Loads the real window v into FFTData and analyses it at N = v.size().
void Analyse(const std::vector<float>& v, Analysis& a)
{
    const int N = int(v.size());
    TestEngine().nSize = N;
    for (int n = 0; n < N; ++n)
        FFTData[n] = {v[n], 0.0f};
    AnalyseSpectrum(TestEngine(), a.bins.data(), a.extremes);
}

std::vector<float> RandomWindow(std::mt19937& rng, int N)
{
    std::uniform_int_distribution<int> dist(-32768, 32767);
    std::vector<float> v(N);
    for (float& x : v)
        x = float(dist(rng));
    return v;
}

// Wraps an angle into (-pi, pi].
long double Wrap(long double a)
{
    a = std::fmod(a, kTwoPiL);
    if (a > kTwoPiL / 2)
        a -= kTwoPiL;
    if (a <= -kTwoPiL / 2)
        a += kTwoPiL;
    return a;
}

// Checks that the stored phases are unwrapped: each step at most pi (single precision) in
// magnitude, and each phase congruent modulo 2*pi to arg X[k] - arg X[0] of the transform left in
// FFTData, within a bound that adds up the rounding of every step.
void ExpectUnwrapped(const Analysis& a, int N)
{
    ASSERT_EQ(a.bins[0].fPhase, 0.0f);
    const long double arg0 = std::atan2((long double)FFTData[0].im, (long double)FFTData[0].re);
    long double bound = 0;
    for (int k = 1; k < N / 2; ++k) {
        const double step = double(a.bins[k].fPhase) - double(a.bins[k - 1].fPhase);
        ASSERT_LE(std::fabs(step), double(kPiF)) << "k=" << k;
        const float phase = a.bins[k].fPhase;
        // Rounding of the sum, of a turn taken off and one nudge inward, plus the error of d.
        bound += 6e-7L + 2.5L * std::fabs(std::nextafter(phase, 2 * phase + 1) - phase);
        const long double argk = std::atan2((long double)FFTData[k].im, (long double)FFTData[k].re);
        ASSERT_LE(std::fabs(Wrap(phase - (argk - arg0))), bound) << "k=" << k;
    }
    float maxPhase = 0, minPhase = 0;
    for (int k = 0; k < N / 2; ++k) {
        maxPhase = std::max(maxPhase, a.bins[k].fPhase);
        minPhase = std::min(minPhase, a.bins[k].fPhase);
    }
    EXPECT_EQ(a.extremes.fMaxPhase, maxPhase);
    EXPECT_EQ(a.extremes.fMinPhase, minPhase == maxPhase ? -1e-30f : minPhase);
    EXPECT_LT(a.extremes.fMinPhase, a.extremes.fMaxPhase);
}

class AnalysisAtSize : public ::testing::TestWithParam<int> {
protected:
    const int N = GetParam();
    const int H = N / 2;
    ScopedSize size{N};
    Analysis a;
};

TEST_P(AnalysisAtSize, SilenceGivesZeroSpectrumAndFlooredExtremes)
{
    Analyse(std::vector<float>(N, 0.0f), a);
    for (int k = 0; k < H; ++k) {
        ASSERT_EQ(a.bins[k].fAmplitude, 0.0f) << "k=" << k;
        ASSERT_EQ(a.bins[k].fPhase, 0.0f) << "k=" << k;
    }
    EXPECT_EQ(a.extremes.fMaxAmplitude, 1e-30f);
    EXPECT_EQ(a.extremes.fMaxPhase, 0.0f);
    EXPECT_EQ(a.extremes.fMinPhase, -1e-30f);
}

TEST_P(AnalysisAtSize, ConstantWindowPutsEverythingIntoBinZero)
{
    for (const float v : {1.0f, 1000.0f, -7.0f, -32768.0f, 32767.0f}) {
        Analyse(std::vector<float>(N, v), a);
        ASSERT_EQ(a.bins[0].fAmplitude, float(N) * std::fabs(v)) << "v=" << v;
        for (int k = 1; k < H; ++k)
            ASSERT_EQ(a.bins[k].fAmplitude, 0.0f) << "v=" << v << " k=" << k;
        EXPECT_EQ(a.extremes.fMaxAmplitude, float(N) * std::fabs(v));
        EXPECT_EQ(a.bins[0].fPhase, 0.0f);
    }
}

TEST_P(AnalysisAtSize, SingleSampleAtStartGivesFlatAmplitudeAndZeroPhase)
{
    for (const float v : {1.0f, -5.0f, 32767.0f, -32768.0f}) {
        std::vector<float> w(N, 0.0f);
        w[0] = v;
        Analyse(w, a);
        for (int k = 0; k < H; ++k) {
            ASSERT_EQ(a.bins[k].fAmplitude, std::fabs(v)) << "v=" << v << " k=" << k;
            ASSERT_EQ(a.bins[k].fPhase, 0.0f) << "v=" << v << " k=" << k;
        }
        EXPECT_EQ(a.extremes.fMaxAmplitude, std::fabs(v));
        EXPECT_EQ(a.extremes.fMaxPhase, 0.0f);
        EXPECT_EQ(a.extremes.fMinPhase, -1e-30f);
    }
}

// Bin 0 negative: a large negative offset plus an impulse at n = 1. X[k] = 10 e^(-2 pi i k/N) for
// k > 0 against X[0] < 0, so the phase of bin k relative to bin 0 is pi - 2 pi k / N.
TEST_P(AnalysisAtSize, PhasesAreMeasuredFromANegativeBinZero)
{
    std::vector<float> w(N, -100.0f);
    w[1] += 10.0f;
    Analyse(w, a);
    EXPECT_EQ(a.bins[0].fPhase, 0.0f);
    for (int k = 1; k < H; ++k)
        ASSERT_NEAR(a.bins[k].fPhase, kTwoPiL / 2 - kTwoPiL * k / N, 1e-5 * (1 + k)) << "k=" << k;
}

TEST_P(AnalysisAtSize, AmplitudesAgreeWithTheReferenceTransform)
{
    std::mt19937 rng(11 + N);
    const std::vector<float> w = RandomWindow(rng, N);
    std::vector<LongComplex> x(w.begin(), w.end());
    const std::vector<LongComplex> X = ReferenceFft(x);
    Analyse(w, a);
    const long double scale = MaxMagnitude(X);
    float maxAmplitude = 0;
    for (int k = 0; k < H; ++k) {
        ASSERT_NEAR(a.bins[k].fAmplitude, std::abs(X[k]), 5e-7L * scale) << "k=" << k;
        maxAmplitude = std::max(maxAmplitude, a.bins[k].fAmplitude);
    }
    EXPECT_EQ(a.extremes.fMaxAmplitude, maxAmplitude);
}

TEST_P(AnalysisAtSize, RandomWindowPhasesAreUnwrapped)
{
    std::mt19937 rng(23 + N);
    Analyse(RandomWindow(rng, N), a);
    ExpectUnwrapped(a, N);
}

// Windows whose adjacent bins differ in phase by nearly pi, where rounding of the sum decides:
// an impulse near the middle (steps of -pi + 2 pi m / N, the phase growing to about N pi / 2),
// an impulse at the middle with a little noise, and two impulses of opposite sign.
TEST_P(AnalysisAtSize, AdversarialWindowPhasesAreUnwrapped)
{
    std::mt19937 rng(47 + N);
    std::normal_distribution<float> noise(0.0f, 1e-3f);
    for (int variant = 0; variant < 5; ++variant) {
        std::vector<float> w(N, 0.0f);
        switch (variant) {
        case 0: w[N / 2 - 1] = 1000.0f; break;
        case 1: w[N / 2 + 1] = 1000.0f; break;
        case 2:
            w[N / 2] = 1000.0f;
            for (float& x : w)
                x += noise(rng);
            break;
        case 3:
            w[N / 2] = 1000.0f;
            w[N / 2 - 1] = -999.0f;
            break;
        case 4:
            w[0] = 3.0f;
            w[N / 2] = -2.0f;
            break;
        }
        Analyse(w, a);
        SCOPED_TRACE(::testing::Message() << "variant " << variant);
        ExpectUnwrapped(a, N);
    }
}

INSTANTIATE_TEST_SUITE_P(AllSizes, AnalysisAtSize, ::testing::ValuesIn(kAllSizes));

// An analysis at 65536 followed by one at a lower N.
class LoweredSize : public AnalysisAtSize {};

TEST_P(LoweredSize, LeavesTheUpperBinsAlone)
{
    std::mt19937 rng(3 + N);
    {
        ScopedSize large{kMaxFFTSize};
        Analyse(RandomWindow(rng, kMaxFFTSize), a);
    }
    const std::vector<SpectrumBin> before = a.bins;
    const std::vector<float> w = RandomWindow(rng, N);
    Analyse(w, a);
    EXPECT_EQ(std::memcmp(a.bins.data() + H, before.data() + H, sizeof(SpectrumBin) * (kSpectrumBins - H)), 0);
    Analysis fresh;
    Analyse(w, fresh);
    EXPECT_EQ(std::memcmp(a.bins.data(), fresh.bins.data(), sizeof(SpectrumBin) * H), 0);
    EXPECT_EQ(std::memcmp(&a.extremes, &fresh.extremes, sizeof(SpectrumExtremes)), 0);
}

INSTANTIATE_TEST_SUITE_P(BelowLargest, LoweredSize, ::testing::Values(16, 64, 256, 1024, 4096, 16384));

// ---- One unwrapping step. ------------------------------------------------------------------------

// A run of steps of exactly pi (two real bins of opposite sign, again and again). The first three
// sums are exact or round down; later sums round to just over pi above their predecessor and are
// brought back by a whole turn. The phase never sticks and stays congruent to k*pi.
TEST(UnwrapPhaseStep, RunOfPiStepsKeepsMovingAndStaysCongruent)
{
    float phase = 0.0f;
    std::vector<float> phases;
    for (int k = 1; k <= 200; ++k) {
        const float next = UnwrapPhaseStep(phase, kPiF);
        ASSERT_NE(next, phase) << "stuck at step " << k;
        ASSERT_LE(std::fabs(double(next) - double(phase)), double(kPiF)) << "k=" << k;
        ASSERT_NEAR(Wrap(next - k * kTwoPiL / 2), 0.0L, 1e-5L) << "k=" << k;
        phases.push_back(next);
        phase = next;
    }
    EXPECT_EQ(phases[0], 3.1415927f);
    EXPECT_EQ(phases[1], 6.2831855f);
    EXPECT_EQ(phases[2], 9.424778f);
    // 9.424778 + pi rounds to 12.566371, 3.1415932 above: beyond pi, so a turn is taken off.
    EXPECT_EQ(phases[3], 6.2831855f);
}

struct StepCase {
    float prev, d, expect;
};

class UnwrapPhaseStepTable : public ::testing::TestWithParam<StepCase> {};

TEST_P(UnwrapPhaseStepTable, GivesTheRoundedSumOrItsTurnCorrection)
{
    const StepCase c = GetParam();
    EXPECT_EQ(UnwrapPhaseStep(c.prev, c.d), c.expect);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwrapPhaseStepTable,
    ::testing::Values(StepCase{0.0f, 1.0f, 1.0f}, StepCase{0.0f, -kPiF, -kPiF},
                      StepCase{-3.0f, 0.5f, -2.5f}, StepCase{100.0f, 0.0f, 100.0f},
                      // 2^17 + pi rounds to 2^17 + 3.140625: within pi, kept.
                      StepCase{131072.0f, kPiF, 131075.140625f},
                      // -6.2831855 - pi rounds to -9.424778, within pi: kept.
                      StepCase{-6.2831855f, -kPiF, -9.424778f},
                      // -9.424778 - pi rounds 3.1415932 below: a turn is added back.
                      StepCase{-9.424778f, -kPiF, -6.2831855f}));

TEST(UnwrapPhaseStep, RandomStepsStayWithinPiAndCongruent)
{
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> prevDist(-2e5f, 2e5f);
    std::uniform_real_distribution<float> dDist(-kPiF, kPiF);
    for (int i = 0; i < 200000; ++i) {
        const float prev = i % 2 ? prevDist(rng) : prevDist(rng) * 1e-4f;
        const float d = i % 3 ? dDist(rng) : (i % 2 ? kPiF : -kPiF);
        const float next = UnwrapPhaseStep(prev, d);
        ASSERT_LE(std::fabs(double(next) - double(prev)), double(kPiF)) << prev << " " << d;
        const long double ulp = std::fabs(std::nextafter(next, 2 * next + 1) - next);
        ASSERT_LE(std::fabs(Wrap((long double)next - prev - d)), 2 * ulp + 1e-6L) << prev << " " << d;
    }
}

TEST(InitialSpectrumExtremes, DescribeTheInitialArray)
{
    const SpectrumExtremes e = InitialSpectrumExtremes();
    EXPECT_EQ(e.fMaxAmplitude, 1e-30f);
    EXPECT_EQ(e.fMaxPhase, 0.0f);
    EXPECT_EQ(e.fMinPhase, -1e-30f);
}

} // namespace
