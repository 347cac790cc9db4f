// The vector magnitudes and rescaled bins against the C library's hypot and the plain loop, bit for
// bit, on both code paths: random bit patterns of every exponent, pairs of close exponents (where
// the correction takes its other arm), special values, and whole transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/bin_magnitudes.h"
#include "engine/fft_paths.h"
#include "engine/fft_plan.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr long kRandomPairs = 1'000'000;
#else
constexpr long kRandomPairs = 40'000'000;
#endif

class MagnitudesTest : public ::testing::TestWithParam<FftPath> {
protected:
    void SetUp() override
    {
        if (!FftPathAvailable(GetParam()))
            GTEST_SKIP() << "this processor has no AVX2 and FMA";
    }
    const FftPath path = GetParam();
};

float FromBits(std::uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(FFTComplex a, FFTComplex b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Counts the bins whose magnitude differs in any bit from the C library's hypot; reports the first.
long ExpectSameAsLibc(FftPath path, const std::vector<FFTComplex>& X)
{
    std::vector<double> m(X.size());
    bin_magnitudes::Magnitudes(path, X.data(), static_cast<int>(X.size()), m.data());
    long differ = 0;
    for (size_t k = 0; k < X.size(); ++k) {
        const double want = std::hypot(static_cast<double>(X[k].re), static_cast<double>(X[k].im));
        if (!SameBits(m[k], want) && !(std::isnan(m[k]) && std::isnan(want))) {
            if (differ == 0)
                ADD_FAILURE() << "hypot(" << std::hexfloat << X[k].re << ", " << X[k].im << "): " << m[k]
                              << ", the C library " << want;
            ++differ;
        }
    }
    EXPECT_EQ(differ, 0);
    return differ;
}

TEST_P(MagnitudesTest, RandomPairsOfEveryExponentAndOfCloseExponents)
{
    std::mt19937_64 random(20261217);
    constexpr int kBlock = 1 << 16;
    std::vector<FFTComplex> X(kBlock);
    for (long done = 0, round = 0; done < kRandomPairs; done += kBlock, ++round) {
        for (auto& bin : X) {
            const std::uint64_t bits = random();
            std::uint32_t a = static_cast<std::uint32_t>(bits) % 0x7f800000u;
            std::uint32_t b = static_cast<std::uint32_t>(bits >> 32) % 0x7f800000u;
            // Every other block: parts within a factor of about two, where h <= 2 min(|re|, |im|).
            if (round % 2 == 1)
                b = (b & 0x007fffffu) | (a & 0x7f800000u);
            bin = FFTComplex{FromBits(a | (bits & 0x80000000u)), FromBits(b | ((bits >> 1) & 0x80000000u))};
        }
        if (ExpectSameAsLibc(path, X) != 0)
            return;
    }
}

TEST_P(MagnitudesTest, SpecialValues)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0.0f, -0.0f, 0x1p-149f, -0x1p-149f, 0x1p-126f, 1.0f, -1.0f, 3.0f, 4.0f,
                            0x1.fffffep127f, -0x1.fffffep127f, 0x1p-100f, 0x1p100f, inf, -inf, nan};
    std::vector<FFTComplex> X;
    for (float re : values)
        for (float im : values)
            X.push_back(FFTComplex{re, im});
    ExpectSameAsLibc(path, X);
}

// Bins of transforms of noise, with the parts rescaled back by the magnitudes, on top of the plain
// loop of the short-time modifications.
TEST_P(MagnitudesTest, WholeTransformsAndRescaledBins)
{
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 1000.0f);
    for (int N : {16, 64, 1024, 65536}) {
        FftBuffer buffer = MakeFftBuffer(N);
        for (int i = 0; i < N; ++i)
            buffer.get()[i] = FFTComplex{noise(random), 0.0f};
        buffer.get()[N / 2 + 1] = FFTComplex{0.0f, 0.0f}; // a zero bin: the rescaled bin is (g, 0)
        FftPlan(N).Transform(buffer.get());
        const int n = N / 2 + 1 + (N > 16 ? 3 : 0); // a count that leaves a remainder for the tail loop
        std::vector<FFTComplex> X(buffer.get(), buffer.get() + n);
        X[n / 2] = FFTComplex{0.0f, 0.0f};
        X[n / 3] = FFTComplex{-0.0f, 0.0f};
        ExpectSameAsLibc(path, X);

        std::vector<double> m(n), g(n);
        bin_magnitudes::Magnitudes(path, X.data(), n, m.data());
        for (int k = 0; k < n; ++k)
            g[k] = std::abs(noise(random));
        for (const double* gains : {static_cast<const double*>(g.data()), static_cast<const double*>(nullptr)}) {
            std::vector<FFTComplex> out(n);
            bin_magnitudes::Rescale(path, X.data(), m.data(), gains, n, out.data());
            for (int k = 0; k < n; ++k) {
                const double gain = gains != nullptr ? gains[k] : 1.0;
                const double re = X[k].re, im = X[k].im;
                const FFTComplex want =
                    m[k] > 0.0 ? FFTComplex{static_cast<float>(gain * re / m[k]), static_cast<float>(gain * im / m[k])}
                               : FFTComplex{static_cast<float>(gain), 0.0f};
                ASSERT_TRUE(SameBits(out[k], want)) << "N " << N << " bin " << k << " gains " << (gains != nullptr);
            }
            // In place gives the same.
            std::vector<FFTComplex> inPlace = X;
            bin_magnitudes::Rescale(path, inPlace.data(), m.data(), gains, n, inPlace.data());
            EXPECT_EQ(0, std::memcmp(inPlace.data(), out.data(), n * sizeof(FFTComplex)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, MagnitudesTest, ::testing::Values(FftPath::Baseline, FftPath::Wide),
                         [](const auto& info) { return info.param == FftPath::Wide ? "Wide" : "Baseline"; });

} // namespace
