// The transform against independent references: a long double DFT for accuracy, and a plain
// scalar rendering of the radix-4 algorithm for bit-for-bit agreement.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/xfft.h"
#include "support_engine.h"

namespace {

// ---- Plain radix-4 decimation in frequency, written for clarity, one entry at a time. ----------

struct PlainTables {
    // Cosines of i·2π/65536 for i up to 81919, each computed in double and rounded once to float;
    // the 16384 entries past a full turn let NegSin read a quarter turn ahead without wrapping.
    std::vector<float> cosTable;
    float c45;
    PlainTables() : cosTable(81920)
    {
        const double twoPi = 8 * std::atan(1.0);
        for (int i = 0; i < 81920; ++i)
            cosTable[i] = float(std::cos(i * twoPi * std::ldexp(1.0, -16)));
        // Entry 8192 is an eighth of a turn, so c45 holds cos(π/4) rounded to float, the factor of
        // the j == q / 2 butterflies.
        c45 = cosTable[8192];
    }
    float Cos(int m) const { return cosTable[m]; }
    // cos(θ + π/2) equals −sin θ, so the entry a quarter turn (16384) ahead gives −sin at index m;
    // the largest m any pass uses, 3·(L/4 − 1)·65536/L, stays below 49152, so 16384 + m is in
    // range.
    float NegSin(int m) const { return cosTable[16384 + m]; }
};

// Built once on first use and shared by every test in this file.
const PlainTables& Tables()
{
    static const PlainTables tables;
    return tables;
}

// Transforms x in place with P passes of radix-4 butterflies on groups of L entries, L shrinking
// by 4 each pass, then a base-4 digit reversal puts the outputs in natural order; twiddles are
// e^{−iθ}, the forward sign.
void PlainTransform(std::vector<FFTComplex>& x)
{
    const PlainTables& tab = Tables();
    const int N = int(x.size());
    int S = 0, P = 0;
    // Only N = 4^p with 16 ≤ N ≤ 65536 sets P, to log4 N; e.g. N = 256 gives P = 4 and S = 65536 /
    // 256 = 256.
    for (int n = 16, p = 2; n <= 65536; n *= 4, ++p)
        if (n == N) {
            P = p;
            S = 65536 / N;
        }
    // ASSERT_NE in a void function returns from it on failure, leaving x untransformed.
    ASSERT_NE(P, 0);
    int L = N;
    for (int pass = 1; pass <= P; ++pass, L /= 4) {
        const int q = L / 4;
        // t = (N/L)·S = 65536/L table steps make 2π/L, so index k·j·t is the angle 2πkj/L; e.g. N
        // = 16, first pass: L = 16, t = 4096, and j = 1, k = 3 reads entry 12288, which is 3π/8.
        const int t = (N / L) * S;
        for (int j = 0; j < q; ++j) {
            for (int b = 0; b < N; b += L) {
                FFTComplex& x0 = x[b + j];
                FFTComplex& x1 = x[b + j + q];
                FFTComplex& x2 = x[b + j + 2 * q];
                FFTComplex& x3 = x[b + j + 3 * q];
                const FFTComplex a0 = x0, a1 = x1, a2 = x2, a3 = x3;
                // A and B pair entries half a group apart, C and D the other two; y1 = B − iD and
                // y3 = B + iD, with −i·D written as (D.im, −D.re), so no multiplication is needed.
                const FFTComplex A{a0.re + a2.re, a0.im + a2.im};
                const FFTComplex B{a0.re - a2.re, a0.im - a2.im};
                const FFTComplex C{a1.re + a3.re, a1.im + a3.im};
                const FFTComplex D{a1.re - a3.re, a1.im - a3.im};
                const FFTComplex y0{A.re + C.re, A.im + C.im};
                const FFTComplex y1{B.re + D.im, B.im - D.re};
                const FFTComplex y2{A.re - C.re, A.im - C.im};
                const FFTComplex y3{B.re - D.im, B.im + D.re};
                x0 = y0;
                // At j == 0 every twiddle is 1, so the sums are stored without any product
                // rounding them.
                if (j == 0) {
                    x1 = y1;
                    x2 = y2;
                    x3 = y3;
                } else if (q >= 4 && j == q / 2) {
                    const double c = tab.c45;
                    const double negC = -tab.c45;
                    x1.re = float((double(y1.re) + double(y1.im)) * c);
                    x1.im = float((double(y1.im) - double(y1.re)) * c);
                    x2.re = A.im - C.im;
                    x2.im = C.re - A.re;
                    x3.re = float((double(y3.im) - double(y3.re)) * c);
                    x3.im = float((double(y3.re) + double(y3.im)) * negC);
                } else {
                    const FFTComplex ys[3] = {y1, y2, y3};
                    FFTComplex* outs[3] = {&x1, &x2, &x3};
                    for (int k = 1; k <= 3; ++k) {
                        const int m = k * j * t;
                        const double c = tab.Cos(m);
                        const double s = tab.NegSin(m);
                        const FFTComplex y = ys[k - 1];
                        // Each part is formed in double from two products and their sum, then
                        // rounded to float once.
                        outs[k - 1]->re = float(double(y.re) * c - double(y.im) * s);
                        outs[k - 1]->im = float(double(y.im) * c + double(y.re) * s);
                    }
                }
            }
        }
    }
    // Base-4 digit reversal: k is i with its base-4 digits reversed, advanced by adding 1 at the
    // top digit and carrying downward; swapping only when i < k exchanges each pair once, and i =
    // N − 1, all digits 3, maps to itself. E.g. N = 16: 1 pairs with 4, 3 with 12, and 5 stays.
    int k = 0;
    for (int i = 0; i < N - 1; ++i) {
        if (i < k)
            std::swap(x[i], x[k]);
        int m = N / 4;
        // A top digit of 3 carries: it is cleared and the step moves to the next lower digit; e.g.
        // N = 16, k = 12 becomes 0 and then 1.
        while (k >= 3 * m) {
            k -= 3 * m;
            m /= 4;
        }
        k += m;
    }
}

// Inputs of several kinds: uniform complex, 16-bit real samples, values spread over a wide range
// of magnitudes (so that rounding of sums in double precision matters), and mostly zeros of both
// signs with a few small whole numbers (so that the signs of zero results show).
enum class InputKind { UniformComplex, Samples16, WideRange, SparseSignedZeros };

void FillInput(InputKind kind, std::mt19937& rng, int N)
{
    switch (kind) {
    case InputKind::UniformComplex: FillRandomComplex(rng, N); break;
    case InputKind::Samples16: FillRandomSamples(rng, N); break;
    case InputKind::WideRange: {
        std::uniform_real_distribution<float> mant(-1.0f, 1.0f);
        // Exponents from −30 to 30 spread magnitudes over about 2^60, far inside float range, so
        // sums drop low bits without overflowing.
        std::uniform_int_distribution<int> expo(-30, 30);
        for (int n = 0; n < N; ++n)
            FFTData[n] = {std::ldexp(mant(rng), expo(rng)), std::ldexp(mant(rng), expo(rng))};
        break;
    }
    case InputKind::SparseSignedZeros: {
        std::uniform_int_distribution<int> pick(0, 15);
        for (int n = 0; n < N; ++n) {
            const int r = pick(rng), i = pick(rng);
            // Draws 0 and 1 of 16 give 1 or 2 in the real part and −1 or −2 in the imaginary part;
            // the other 14 give +0 or −0 by parity, so about one entry in eight is non-zero in
            // each part.
            FFTData[n] = {r < 2 ? float(r + 1) : (r % 2 ? -0.0f : 0.0f),
                          i < 2 ? -float(i + 1) : (i % 2 ? -0.0f : 0.0f)};
        }
        break;
    }
    }
}

class TransformAgainstPlain : public ::testing::TestWithParam<int> {};

TEST_P(TransformAgainstPlain, IsBitForBitTheStatedAlgorithm)
{
    const int N = GetParam();
    ScopedSize size{N};
    // Seeded per size and not reset between kinds or rounds, so each round sees new input.
    std::mt19937 rng(31 * N);
    for (const InputKind kind : {InputKind::UniformComplex, InputKind::Samples16, InputKind::WideRange,
                                 InputKind::SparseSignedZeros}) {
        for (int round = 0; round < 2; ++round) {
            FillInput(kind, rng, N);
            // The input is copied before the engine transforms FFTData in place.
            std::vector<FFTComplex> expect(FFTData, FFTData + N);
            PlainTransform(expect);
            TestEngine().Transform();
            // memcmp compares bit patterns, so a −0 against a +0 fails here where a float equality
            // would pass.
            ASSERT_EQ(std::memcmp(expect.data(), FFTData, sizeof(FFTComplex) * N), 0)
                << "kind " << int(kind) << " round " << round;
        }
    }
}

TEST_P(TransformAgainstPlain, EngineTableEqualsThePlainTable)
{
    TestEngine();
    // Compared as raw bits: bit-for-bit agreement of the transforms rests on both reading
    // identical rounded cosines.
    EXPECT_EQ(std::memcmp(CosTable, Tables().cosTable.data(), sizeof(float) * kCosTableSize), 0);
}

INSTANTIATE_TEST_SUITE_P(AllSizes, TransformAgainstPlain, ::testing::ValuesIn(kAllSizes));

// ---- Accuracy against long double references. ---------------------------------------------------

// "A few units of 1e-7 of the largest output magnitude."
constexpr long double kRelativeAccuracy = 5e-7L;

// The reference is itself checked against the definition bin by bin, with a tolerance growing with
// N, since the accuracy tests below rely on it.
TEST(ReferenceFft, AgreesWithTheDefinition)
{
    std::mt19937 rng(5);
    for (const int N : {16, 64, 256}) {
        FillRandomComplex(rng, N);
        const std::vector<LongComplex> x = CopyInput(N);
        const std::vector<LongComplex> X = ReferenceFft(x);
        for (int k = 0; k < N; ++k)
            ASSERT_LT(std::abs(X[k] - DirectDftBin(x, k)), 1e-15L * N) << "N=" << N << " k=" << k;
    }
}

class TransformAccuracy : public ::testing::TestWithParam<int> {};

TEST_P(TransformAccuracy, AgreesWithTheReferenceTransform)
{
    const int N = GetParam();
    ScopedSize size{N};
    std::mt19937 rng(77 + N);
    for (const InputKind kind : {InputKind::UniformComplex, InputKind::Samples16}) {
        FillInput(kind, rng, N);
        // The reference is taken from the input before the in-place transform overwrites it.
        const std::vector<LongComplex> reference = ReferenceFft(CopyInput(N));
        TestEngine().Transform();
        // The bound is relative to the largest reference magnitude, so one limit serves 16-bit
        // samples and unit-range complex input alike.
        const long double scale = MaxMagnitude(reference);
        EXPECT_LE(MaxErrorAgainst(reference, N), kRelativeAccuracy * scale) << "kind " << int(kind);
    }
}

TEST_P(TransformAccuracy, SelectedBinsAgreeWithTheDefinition)
{
    const int N = GetParam();
    ScopedSize size{N};
    std::mt19937 rng(99 + N);
    FillRandomSamples(rng, N);
    const std::vector<LongComplex> x = CopyInput(N);
    const std::vector<LongComplex> reference = ReferenceFft(x);
    TestEngine().Transform();
    const long double scale = MaxMagnitude(reference);
    // Bins at both ends, the quarter point and around N/2, all valid from the smallest size: N =
    // 16 gives 4, 7, 8, 11 and 9.
    for (const int k : {0, 1, 2, 5, N / 4, N / 2 - 1, N / 2, N / 2 + 3, N - 7, N - 1}) {
        const LongComplex got(FFTData[k].re, FFTData[k].im);
        EXPECT_LE(std::abs(got - DirectDftBin(x, k)), kRelativeAccuracy * scale) << "k=" << k;
    }
}

INSTANTIATE_TEST_SUITE_P(AllSizes, TransformAccuracy, ::testing::ValuesIn(kAllSizes));

} // namespace
