// Mixing the amplitude spectrum of one source with the phase spectrum of another into N samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/mixing.h"
#include "support_engine.h"

namespace {

// Any sample still holding this value after a run was never written by MixSpectra, which is how
// the tests detect writes past sample N-1.
constexpr int16_t kUntouched = 0x5A5A;
const long double kTwoPiL = 6.283185307179586476925286766559005768L;

using SpectrumArray = std::vector<SpectrumBin>;

// Phases span [-50, 50), many turns either way, so a phase that is kept, offset or negated differs
// visibly from a cleared one. Successive calls on the same rng give different spectra.
SpectrumArray RandomSpectrum(std::mt19937& rng, float maxAmplitude = 1e5f)
{
    std::uniform_real_distribution<float> ampl(0.0f, maxAmplitude);
    std::uniform_real_distribution<float> phase(-50.0f, 50.0f);
    SpectrumArray s(kSpectrumBins);
    for (SpectrumBin& b : s)
        b = {ampl(rng), phase(rng)};
    return s;
}

// MixSpectra changes both spectra in place, so a run keeps its own copies next to the caller's
// unchanged originals.
struct MixRun {
    SpectrumArray s1, s2;
    std::vector<int16_t> out = std::vector<int16_t>(kMaxFFTSize, kUntouched);
};

// Runs the mixing at length N on copies of the two arrays.
MixRun Mix(int N, const MixSettings& settings, const SpectrumArray& s1, const SpectrumArray& s2)
{
    ScopedSize size{N};
    MixRun run{s1, s2};
    MixSpectra(TestEngine(), settings, run.s1.data(), run.s2.data(), run.out.data());
    return run;
}

bool SameBins(const SpectrumArray& a, const SpectrumArray& b, int from, int to)
{
    // The comparison is bytewise over bins [from, to), so a changed sign of zero or NaN payload
    // also counts as a difference.
    return std::memcmp(a.data() + from, b.data() + from, sizeof(SpectrumBin) * (to - from)) == 0;
}

// ---- Both sources cleared: a flat spectrum with zero phase. --------------------------------------

struct FlatCase {
    int N;
    int16_t evenSample; // -32765 / (N/2 - 1), truncated
};

class FlatSpectrum : public ::testing::TestWithParam<FlatCase> {};

TEST_P(FlatSpectrum, GivesAnImpulseTrainOfKnownValues)
{
    const auto [N, evenSample] = GetParam();
    std::mt19937 rng(N);
    const SpectrumArray s1 = RandomSpectrum(rng), s2 = RandomSpectrum(rng);
    // All-zero settings mean both sources are cleared. Amplitudes are then flat and phases zero,
    // so sample n is proportional to the sum over i=1..H-1 of cos(2 pi i n / N): H-1 at n=0, 0 for
    // odd n and -1 for other even n.
    const MixRun run = Mix(N, MixSettings{0, 0, 0.0f, 0}, s1, s2);
    // Worked for N=64 with the comment above: sample 0 is the peak, scaled to 32765. Even samples
    // are -32765/31 = -1056.9, truncated to -1056.
    EXPECT_EQ(run.out[0], 32765);
    for (int n = 1; n < N; ++n)
        ASSERT_EQ(run.out[n], n % 2 ? 0 : evenSample) << "n=" << n;
    // Exactly N samples are written, whatever kMaxFFTSize is.
    for (int n = N; n < kMaxFFTSize; ++n)
        ASSERT_EQ(run.out[n], kUntouched) << "n=" << n;

    // Clearing the amplitude source overwrites the lower H bins of pSpectrum1 with amplitude 32765
    // and phase 0. The upper bins and all of pSpectrum2 are left as they were.
    for (int i = 0; i < N / 2; ++i) {
        ASSERT_EQ(run.s1[i].fAmplitude, 32765.0f) << "i=" << i;
        ASSERT_EQ(run.s1[i].fPhase, 0.0f) << "i=" << i;
    }
    EXPECT_TRUE(SameBins(run.s1, s1, N / 2, kSpectrumBins));
    EXPECT_TRUE(SameBins(run.s2, s2, 0, kSpectrumBins));
}

INSTANTIATE_TEST_SUITE_P(Sizes, FlatSpectrum,
                         ::testing::Values(FlatCase{64, -1056}, FlatCase{256, -257}, FlatCase{1024, -64}));

// ---- Which array is changed in place. -------------------------------------------------------------

struct InPlaceCase {
    int nAmplSource, nPhaseSource;
    float fPhaseFactor;
    int bInvertPhase;
};

class InPlaceEffects : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(InPlaceEffects, OnlyTheChosenArraysChange)
{
    const InPlaceCase c = GetParam();
    const int N = 256, H = N / 2;
    std::mt19937 rng(17);
    const SpectrumArray s1 = RandomSpectrum(rng), s2 = RandomSpectrum(rng);
    const MixRun run = Mix(N, MixSettings{c.nAmplSource, c.nPhaseSource, c.fPhaseFactor, c.bInvertPhase}, s1, s2);

    // Phase source 0 is checked against s1, because the cleared phase is written into pSpectrum1.
    const SpectrumArray& phaseBefore = c.nPhaseSource == 2 ? s2 : s1;
    const SpectrumArray& phaseAfter = c.nPhaseSource == 2 ? run.s2 : run.s1;
    const SpectrumArray& otherBefore = c.nPhaseSource == 2 ? s1 : s2;
    const SpectrumArray& otherAfter = c.nPhaseSource == 2 ? run.s1 : run.s2;
    for (int i = 0; i < H; ++i) {
        const long double source = c.nPhaseSource == 0 ? 0.0L : phaseBefore[i].fPhase;
        // For example, i=3 and fPhaseFactor 0.25 with a cleared source give 3 pi / 2, about 4.712,
        // or -4.712 when inverted.
        const long double linear = source + kTwoPiL * i * c.fPhaseFactor;
        const long double expect = c.bInvertPhase ? -linear : linear;
        // The tolerance grows with the size of the phase, which reaches about 2 pi * 127 * 1.5 +
        // 50, near 1247, in the last case.
        ASSERT_NEAR(phaseAfter[i].fPhase, expect, 1e-5L * (1 + std::fabs(expect))) << "i=" << i;
        // Amplitudes of the phase array change only when it is also the cleared amplitude source.
        const float amplitude = c.nAmplSource == 0 && &phaseAfter == &run.s1 ? 32765.0f : phaseBefore[i].fAmplitude;
        ASSERT_EQ(phaseAfter[i].fAmplitude, amplitude) << "i=" << i;
        // The other array changes only when it is pSpectrum1 and the amplitude source is cleared.
        const float otherAmplitude = c.nAmplSource == 0 && &otherAfter == &run.s1 ? 32765.0f : otherBefore[i].fAmplitude;
        ASSERT_EQ(otherAfter[i].fAmplitude, otherAmplitude) << "i=" << i;
        ASSERT_EQ(otherAfter[i].fPhase, otherBefore[i].fPhase) << "i=" << i;
    }
    EXPECT_TRUE(SameBins(run.s1, s1, H, kSpectrumBins));
    EXPECT_TRUE(SameBins(run.s2, s2, H, kSpectrumBins));
}

// The cases cover every amplitude source and every phase source, with factors that are zero,
// fractional, negative or above one, and both inversion settings.
INSTANTIATE_TEST_SUITE_P(
    Sources, InPlaceEffects,
    ::testing::Values(InPlaceCase{1, 1, 0.0f, 0}, InPlaceCase{2, 0, 0.25f, 1}, InPlaceCase{2, 0, 0.0f, 0},
                      InPlaceCase{0, 2, 0.5f, 0}, InPlaceCase{0, 1, 0.0f, 1}, InPlaceCase{1, 2, 0.125f, 1},
                      InPlaceCase{2, 1, -0.75f, 0}, InPlaceCase{0, 0, 1.5f, 1}));

// ---- The samples. ---------------------------------------------------------------------------------

class MixAtSize : public ::testing::TestWithParam<int> {};

TEST_P(MixAtSize, SilentAmplitudeSourceGivesSilence)
{
    const int N = GetParam();
    std::mt19937 rng(N);
    SpectrumArray silent = RandomSpectrum(rng);
    for (SpectrumBin& b : silent)
        b.fAmplitude = 0.0f;
    // Amplitudes come from the silent s2. The exact zeros show that an all-zero cosine sum is not
    // scaled to a peak.
    const MixRun run = Mix(N, MixSettings{2, 1, 0.3f, 1}, RandomSpectrum(rng), silent);
    for (int n = 0; n < N; ++n)
        ASSERT_EQ(run.out[n], 0) << "n=" << n;
    for (int n = N; n < kMaxFFTSize; ++n)
        ASSERT_EQ(run.out[n], kUntouched) << "n=" << n;
}

// The samples are 2 * sum_{i=1}^{H-1} A_i cos(2 pi i n / N + phi_i), scaled to a peak of 32765 and
// truncated; the direct component of the sources never reaches them, so they sum to nearly zero.
TEST_P(MixAtSize, SamplesFollowTheCosineSumAndSumToNearlyZero)
{
    const int N = GetParam();
    const int H = N / 2;
    std::mt19937 rng(5 * N);
    const SpectrumArray s1 = RandomSpectrum(rng), s2 = RandomSpectrum(rng);
    // Amplitudes come from s1 and phases from s2, the same pairing the reference sum below uses.
    const MixRun run = Mix(N, MixSettings{1, 2, 0.0f, 0}, s1, s2);

    long long sum = 0;
    int peak = 0;
    for (int n = 0; n < N; ++n) {
        sum += run.out[n];
        peak = std::max(peak, std::abs(int(run.out[n])));
    }
    // Bin 0 is left out, so the exact samples sum to zero over a period. Truncating each sample
    // moves the sum by less than 1 per sample.
    EXPECT_LE(std::llabs(sum), N);
    EXPECT_EQ(peak, 32765);
    for (int n = N; n < kMaxFFTSize; ++n)
        ASSERT_EQ(run.out[n], kUntouched) << "n=" << n;

    if (N > 1024)
        return; // the direct sum below is quadratic in N
    std::vector<long double> r(N, 0.0L);
    long double rmax = 0;
    for (int n = 0; n < N; ++n) {
        for (int i = 1; i < H; ++i)
            r[n] += 2.0L * s1[i].fAmplitude * std::cos(kTwoPiL * ((1LL * i * n) % N) / N + s2[i].fPhase);
        rmax = std::max(rmax, std::fabs(r[n]));
    }
    for (int n = 0; n < N; ++n)
        ASSERT_NEAR(run.out[n], r[n] / rmax * 32765.0L, 1.05L) << "n=" << n;
}

INSTANTIATE_TEST_SUITE_P(AllSizes, MixAtSize, ::testing::Values(64, 256, 1024, 4096, 16384, 65536));

// ---- The phase controls. --------------------------------------------------------------------------

struct ShiftCase {
    int N;
    float k; // k * N whole: the output moves circularly by k * N samples
};

class PhaseControls : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(PhaseControls, LinearTermShiftsTheOutputCircularly)
{
    const auto [N, k] = GetParam();
    const int shift = int(k * N);
    std::mt19937 rng(N + shift);
    const SpectrumArray s1 = RandomSpectrum(rng), s2 = RandomSpectrum(rng);
    const MixRun plain = Mix(N, MixSettings{1, 2, 0.0f, 0}, s1, s2);
    const MixRun shifted = Mix(N, MixSettings{1, 2, k, 0}, s1, s2);
    for (int n = 0; n < N; ++n)
        ASSERT_NEAR(shifted.out[n], plain.out[((n + shift) % N + N) % N], 1) << "n=" << n;
}

TEST_P(PhaseControls, SignChangeReversesTheOutputInTime)
{
    const int N = GetParam().N;
    std::mt19937 rng(3 * N);
    const SpectrumArray s1 = RandomSpectrum(rng), s2 = RandomSpectrum(rng);
    const MixRun plain = Mix(N, MixSettings{2, 1, 0.0f, 0}, s1, s2);
    // Negating every phase gives cos(2 pi i (-n) / N - phi) for the same sum, so the output is
    // read backwards. n=0 maps to itself.
    const MixRun reversed = Mix(N, MixSettings{2, 1, 0.0f, 1}, s1, s2);
    for (int n = 0; n < N; ++n)
        ASSERT_NEAR(reversed.out[n], plain.out[(N - n) % N], 1) << "n=" << n;
}

INSTANTIATE_TEST_SUITE_P(Cases, PhaseControls,
                         ::testing::Values(ShiftCase{64, 0.5f}, ShiftCase{64, 0.25f}, ShiftCase{256, 0.125f},
                                           ShiftCase{256, -0.25f}));

} // namespace
