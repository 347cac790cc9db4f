// The vector amplitudes and phase steps against the C library, bit for bit, on both code paths:
// 10^8 random argument pairs per path (fewer under AddressSanitizer, where each call costs tens of
// times more), pairs whose arctangent lies within a few double ulps of a float rounding boundary
// (found by a search), special values, and whole spectra against the plain loop of the analysis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/fft_paths.h"
#include "engine/phase_steps.h"
#include "engine/spectrum.h"
#include "support_engine.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr long kRandomPairs = 2'000'000;
#else
constexpr long kRandomPairs = 100'000'000;
#endif

std::string PathName(const ::testing::TestParamInfo<FftPath>& info)
{
    return info.param == FftPath::Wide ? "Wide" : "Baseline";
}

class PathTest : public ::testing::TestWithParam<FftPath> {
protected:
    void SetUp() override
    {
        if (!FftPathAvailable(GetParam()))
            GTEST_SKIP() << "this processor has no AVX2 and FMA";
    }
    const FftPath path = GetParam();
};

std::uint32_t Bits(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float FromBits(std::uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

float LibcAtan2(float y, float x)
{
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

// Runs the kernel over the pairs and counts, against the C library, the results that differ in any
// bit; reports the first. Returns how many pairs the kernel proved itself (did not hand on).
long ExpectSameAsLibc(FftPath path, const std::vector<float>& y, const std::vector<float>& x)
{
    const int n = static_cast<int>(y.size());
    std::vector<float> d(n);
    const int calls = phase_steps::Atan2Floats(path, y.data(), x.data(), n, d.data());
    long differ = 0;
    for (int i = 0; i < n; ++i) {
        const float want = LibcAtan2(y[i], x[i]);
        if (Bits(d[i]) != Bits(want)) {
            if (differ == 0)
                ADD_FAILURE() << "atan2(" << std::hexfloat << y[i] << ", " << x[i] << "): " << d[i]
                              << ", the C library " << want;
            ++differ;
        }
    }
    EXPECT_EQ(differ, 0);
    return n - calls;
}

// ---- Random pairs --------------------------------------------------------------------------------

// Three kinds in turn: any finite float bits for both (every exponent, subnormals, huge and tiny
// ratios); both of one random binade-spread scale with uniform significands (the ratios the analysis
// meets); and such pairs with one member replaced by a special value.
class RandomPairs {
public:
    explicit RandomPairs(std::uint64_t seed) : rng_(seed) {}

    void Next(float& y, float& x)
    {
        const std::uint64_t r = rng_();
        switch (kind_++ % 3) {
        case 0:
            y = AnyFinite(static_cast<std::uint32_t>(r));
            x = AnyFinite(static_cast<std::uint32_t>(r >> 32));
            break;
        case 1:
        case 2: {
            const int e = static_cast<int>(r % 200) - 100;
            y = std::ldexp(Uniform(static_cast<std::uint32_t>(r >> 8)), e);
            x = std::ldexp(Uniform(static_cast<std::uint32_t>(r >> 36)), e + static_cast<int>((r >> 60) % 3) - 1);
            if (kind_ % 3 == 0 && (r >> 20) % 64 == 0) {
                const float special = kSpecials[(r >> 26) % (sizeof kSpecials / sizeof kSpecials[0])];
                ((r >> 31) & 1 ? y : x) = special;
            }
            break;
        }
        }
    }

    static constexpr float kSpecials[] = {0.0f, -0.0f, std::numeric_limits<float>::denorm_min(),
                                          -std::numeric_limits<float>::denorm_min(),
                                          std::numeric_limits<float>::infinity(),
                                          -std::numeric_limits<float>::infinity(),
                                          std::numeric_limits<float>::quiet_NaN(), 1e-40f, -3e-39f};

private:
    static float AnyFinite(std::uint32_t u)
    {
        if ((u & 0x7F800000u) == 0x7F800000u)
            u &= ~0x00800000u; // infinities and NaNs become finite values of the binade below
        return FromBits(u);
    }
    // Uniform in (-1, 1) with a full significand.
    static float Uniform(std::uint32_t u)
    {
        return static_cast<float>(static_cast<std::int32_t>(u)) * 0x1p-31f;
    }

    std::mt19937_64 rng_;
    unsigned kind_ = 0;
};

using Atan2Random = PathTest;

TEST_P(Atan2Random, EqualsTheCLibraryBitForBit)
{
    RandomPairs pairs(GetParam() == FftPath::Wide ? 19 : 20);
    constexpr int kBlock = 1 << 16;
    std::vector<float> y(kBlock), x(kBlock), d(kBlock);
    long differ = 0, proved = 0, done = 0;
    while (done < kRandomPairs) {
        const int n = static_cast<int>(std::min<long>(kBlock, kRandomPairs - done));
        for (int i = 0; i < n; ++i)
            pairs.Next(y[i], x[i]);
        proved += n - phase_steps::Atan2Floats(path, y.data(), x.data(), n, d.data());
        for (int i = 0; i < n; ++i) {
            const float want = LibcAtan2(y[i], x[i]);
            if (Bits(d[i]) != Bits(want)) {
                if (differ == 0)
                    ADD_FAILURE() << "atan2(" << std::hexfloat << y[i] << ", " << x[i] << "): " << d[i]
                                  << ", the C library " << want;
                ++differ;
            }
        }
        done += n;
    }
    EXPECT_EQ(differ, 0) << "of " << done;
    // The kernel answers nearly all of them itself; else this test would only test the C library.
    EXPECT_GT(proved, done - done / 100) << "proved " << proved << " of " << done;
}

// ---- Pairs next to a float rounding boundary -----------------------------------------------------

// Searches float pairs (y, x) whose atan2 lies within `ulps` double ulps of a float rounding
// boundary: a midpoint m between two adjacent floats in (0, pi), random over the binades, and the
// best rational approximations Y/X of tan(m) with 24-bit Y and X (continued fraction convergents),
// scaled to random exponents and given the signs of the quadrant. Distances are measured in long
// double.
struct NearBoundary {
    std::vector<float> y, x;
};

NearBoundary SearchNearBoundary(std::uint64_t seed, int wanted, double ulps)
{
    using LD = long double;
    std::mt19937_64 rng(seed);
    NearBoundary found;
    const float piF = 3.14159274f; // above pi
    while (static_cast<int>(found.y.size()) < wanted) {
        const std::uint64_t r = rng();
        // A float f in (0, pi): half of them uniform in (0, pi), half log-uniform down to 2^-140.
        float f;
        if (r & 1)
            f = static_cast<float>(std::ldexp(static_cast<double>((r >> 8) & 0xFFFFFF) + 0.5, -24) * 3.14159);
        else
            f = std::ldexp(1.0f + static_cast<float>((r >> 8) & 0x7FFFFF) * 0x1p-23f, -static_cast<int>((r >> 40) % 141));
        const float next = std::nextafter(f, 4.0f);
        if (!(f > 0.0f) || !(next < piF))
            continue;
        const LD m = (static_cast<LD>(f) + static_cast<LD>(next)) / 2; // exact in long double
        const LD t = std::tan(m);
        const bool negative = t < 0; // m beyond pi/2: x < 0
        int e;
        const LD frac = std::frexp(std::fabs(t), &e); // |t| = frac * 2^e, frac in [0.5, 1)
        // Convergents p/q of frac with q < 2^24 and p < 2^24.
        LD a = frac;
        std::int64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
        for (int step = 0; step < 40; ++step) {
            const LD whole = std::floor(a);
            if (whole > 0x1p40L)
                break; // the next denominator is far beyond 24 bits
            const std::int64_t c = static_cast<std::int64_t>(whole);
            const std::int64_t p2 = c * p1 + p0, q2 = c * q1 + q0;
            if (q2 >= (1 << 24) || p2 >= (1 << 24))
                break;
            p0 = p1, q0 = q1, p1 = p2, q1 = q2;
            if (p1 > 0) {
                // y / x = (p1 / q1) * 2^e, at a random common scale.
                const int scale = static_cast<int>((r >> 48) % 120) - 60;
                const float yy = std::ldexp(static_cast<float>(p1), e + scale);
                const float xx = std::ldexp(static_cast<float>(q1), scale);
                if (yy != 0 && xx != 0 && std::isfinite(yy) && std::isfinite(xx) &&
                    std::ldexp(static_cast<LD>(p1), e + scale) == static_cast<LD>(yy) &&
                    std::ldexp(static_cast<LD>(q1), scale) == static_cast<LD>(xx)) {
                    const float sy = (r >> 62) & 1 ? -yy : yy;
                    const float sx = negative ? -xx : xx;
                    const LD angle = std::fabs(std::atan2(static_cast<LD>(sy), static_cast<LD>(sx)));
                    const LD ulp = std::ldexp(static_cast<LD>(1), std::ilogb(static_cast<double>(m)) - 52);
                    if (std::fabs(angle - m) <= ulps * ulp) {
                        found.y.push_back(sy);
                        found.x.push_back(sx);
                        break;
                    }
                }
            }
            const LD rest = a - whole;
            if (rest <= 0)
                break;
            a = 1 / rest;
        }
    }
    return found;
}

using Atan2NearBoundary = PathTest;

TEST_P(Atan2NearBoundary, EqualsTheCLibraryAndIsNeverGuessed)
{
    const NearBoundary pairs = SearchNearBoundary(7, 3000, 4.0);
    // Every one of them lies far inside the interval that the kernel checks, so none may be
    // answered by the kernel itself: each must reach the C library.
    EXPECT_EQ(ExpectSameAsLibc(path, pairs.y, pairs.x), 0);
}

TEST_P(Atan2NearBoundary, PairsJustOutsideTheCheckedIntervalAreAnsweredByTheKernel)
{
    // The converse, so that the interval test is seen to be neither always false nor far too
    // wide: random pairs whose arctangent lies at least 2^-30 (relative) from any boundary are all
    // proved by the kernel, and agree.
    std::mt19937_64 rng(11);
    std::vector<float> y, x;
    while (y.size() < 100000) {
        const std::uint64_t r = rng();
        const float yy = static_cast<float>(static_cast<std::int32_t>(r)) * 0x1p-31f;
        const float xx = static_cast<float>(static_cast<std::int32_t>(r >> 32)) * 0x1p-31f;
        if (yy == 0 || xx == 0)
            continue;
        const double a = std::atan2(static_cast<double>(yy), static_cast<double>(xx));
        const float f = static_cast<float>(a);
        const double below = (static_cast<double>(f) + std::nextafter(f, -4.0f)) / 2;
        const double above = (static_cast<double>(f) + std::nextafter(f, 4.0f)) / 2;
        const double margin = std::fabs(a) * 0x1p-30;
        if (a - below > margin && above - a > margin) {
            y.push_back(yy);
            x.push_back(xx);
        }
    }
    EXPECT_EQ(ExpectSameAsLibc(path, y, x), static_cast<long>(y.size()));
}

// ---- Special values --------------------------------------------------------------------------------

using Atan2Special = PathTest;

TEST_P(Atan2Special, EveryPairOfSpecialValuesEqualsTheCLibrary)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float big = std::numeric_limits<float>::max();
    const float values[] = {0.0f, -0.0f, tiny, -tiny, 3 * tiny, 1e-40f, -1e-39f,
                            std::numeric_limits<float>::min(), -std::numeric_limits<float>::min(),
                            1.0f, -1.0f, 0.41421356f, 0.41421357f, 2.4142135f, 3.0e-20f, -7.5e25f,
                            big, -big, inf, -inf, std::numeric_limits<float>::quiet_NaN(),
                            -std::numeric_limits<float>::quiet_NaN()};
    std::vector<float> y, x;
    for (const float a : values)
        for (const float b : values) {
            y.push_back(a);
            x.push_back(b);
        }
    // Lengths that leave a remainder after the four-lane blocks go through the tail code as well.
    for (const int n : {static_cast<int>(y.size()), 3, 1}) {
        const std::vector<float> yn(y.begin(), y.begin() + n), xn(x.begin(), x.begin() + n);
        ExpectSameAsLibc(path, yn, xn);
    }
}

// ---- Whole spectra ---------------------------------------------------------------------------------

// The analysis as a plain loop over the bins with the C library's sqrt and atan2.
void PlainSpectrum(const FFTComplex* X, int N, SpectrumBin* S, SpectrumExtremes& ex)
{
    const int H = N / 2;
    float maxA = 0.0f;
    for (int k = 0; k < H; ++k) {
        const double re = X[k].re, im = X[k].im;
        const float amp = static_cast<float>(std::sqrt(re * re + im * im));
        S[k].fAmplitude = amp;
        if (k == 0 || amp > maxA)
            maxA = amp;
    }
    if (!(maxA >= 1e-30f))
        maxA = 1e-30f;
    S[0].fPhase = 0.0f;
    float maxP = 0.0f, minP = 0.0f;
    for (int k = 1; k < H; ++k) {
        const FFTComplex Y = X[k], P = X[k - 1];
        const float re = static_cast<float>(static_cast<double>(Y.re) * P.re + static_cast<double>(Y.im) * P.im);
        const float im = static_cast<float>(static_cast<double>(Y.im) * P.re - static_cast<double>(Y.re) * P.im);
        const float d = LibcAtan2(im, re);
        const float phase = UnwrapPhaseStep(S[k - 1].fPhase, d);
        S[k].fPhase = phase;
        maxP = std::max(maxP, phase);
        minP = std::min(minP, phase);
    }
    if (maxP <= minP)
        minP = static_cast<float>(static_cast<double>(maxP) - 1e-30f);
    ex = {maxA, maxP, minP};
}

void ExpectSameSpectrum(FftPath path, const std::vector<FFTComplex>& X, const char* what)
{
    const int N = static_cast<int>(X.size());
    std::vector<SpectrumBin> got(kSpectrumBins, SpectrumBin{1e-30f, 0.0f}), want = got;
    SpectrumExtremes gotEx{}, wantEx{};
    const FftPath saved = ActiveFftPath();
    ASSERT_TRUE(SelectFftPath(path));
    SpectrumFromTransform(X.data(), N, got.data(), gotEx);
    SelectFftPath(saved);
    PlainSpectrum(X.data(), N, want.data(), wantEx);
    for (int k = 0; k < N / 2; ++k) {
        ASSERT_EQ(Bits(got[k].fAmplitude), Bits(want[k].fAmplitude)) << what << " N=" << N << " amplitude k=" << k;
        ASSERT_EQ(Bits(got[k].fPhase), Bits(want[k].fPhase)) << what << " N=" << N << " phase k=" << k;
    }
    EXPECT_EQ(Bits(gotEx.fMaxAmplitude), Bits(wantEx.fMaxAmplitude)) << what << " N=" << N;
    EXPECT_EQ(Bits(gotEx.fMaxPhase), Bits(wantEx.fMaxPhase)) << what << " N=" << N;
    EXPECT_EQ(Bits(gotEx.fMinPhase), Bits(wantEx.fMinPhase)) << what << " N=" << N;
}

using WholeSpectrum = PathTest;

TEST_P(WholeSpectrum, EqualsThePlainLoopForTransformsOfRandomWindows)
{
    std::mt19937 rng(5);
    const ScopedSize size(TestEngine().nSize);
    for (const int N : {16, 64, 1024, 65536}) {
        TestEngine().nSize = N;
        FillRandomSamples(rng, N);
        TestEngine().Transform();
        ExpectSameSpectrum(path, std::vector<FFTComplex>(FFTData, FFTData + N), "random window");
    }
}

TEST_P(WholeSpectrum, EqualsThePlainLoopForAwkwardBins)
{
    // Runs of real bins of alternating sign (steps of exactly +-pi, where the unwrapping corrects),
    // zero bins, huge and subnormal bins, a NaN bin (first and later: it decides the maximum
    // differently) and bins whose lengths do not fill a last four-lane block.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<FFTComplex> alternating = [] {
        std::vector<FFTComplex> v(1024);
        for (size_t k = 0; k < v.size(); ++k)
            v[k] = {k % 2 ? -1000.0f : 1000.0f, 0.0f};
        return v;
    }();
    ExpectSameSpectrum(path, alternating, "alternating real bins");
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<FFTComplex> mixed(4096);
    for (FFTComplex& c : mixed)
        c = {dist(rng), dist(rng)};
    for (size_t k = 0; k < mixed.size(); k += 7)
        mixed[k] = {0.0f, 0.0f};
    for (size_t k = 3; k < mixed.size(); k += 13)
        mixed[k] = {mixed[k].re * 1e30f, mixed[k].im * -1e30f};
    for (size_t k = 5; k < mixed.size(); k += 17)
        mixed[k] = {mixed[k].re * 1e-40f, mixed[k].im * 1e-41f};
    ExpectSameSpectrum(path, mixed, "zero, huge and subnormal bins");
    for (const int n : {2, 6, 10, 22})
        ExpectSameSpectrum(path, std::vector<FFTComplex>(mixed.begin(), mixed.begin() + n), "short");
    std::vector<FFTComplex> nanLater = mixed;
    nanLater[9] = {nan, 1.0f};
    ExpectSameSpectrum(path, nanLater, "NaN in bin 9");
    std::vector<FFTComplex> nanFirst = mixed;
    nanFirst[0] = {1.0f, nan};
    ExpectSameSpectrum(path, nanFirst, "NaN in bin 0");
}

INSTANTIATE_TEST_SUITE_P(Paths, Atan2Random, ::testing::Values(FftPath::Baseline, FftPath::Wide), PathName);
INSTANTIATE_TEST_SUITE_P(Paths, Atan2NearBoundary, ::testing::Values(FftPath::Baseline, FftPath::Wide), PathName);
INSTANTIATE_TEST_SUITE_P(Paths, Atan2Special, ::testing::Values(FftPath::Baseline, FftPath::Wide), PathName);
INSTANTIATE_TEST_SUITE_P(Paths, WholeSpectrum, ::testing::Values(FftPath::Baseline, FftPath::Wide), PathName);

} // namespace
