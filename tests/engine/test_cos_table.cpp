// The cosine table and the constants derived from it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/xfft.h"
#include "support_engine.h"

namespace {

const long double kTwoPiL = 6.283185307179586476925286766559005768L;

// Rounding cos to single precision is off by at most half a unit of 2^-24 near 1.
constexpr long double kTableTolerance = 6.0e-8L;

TEST(CosTable, HoldsOneAndAQuarterPeriodsOfCosine)
{
    TestEngine();
    for (int i = 0; i < kCosTableSize; ++i) {
        const long double exact = std::cos(kTwoPiL * i / 65536.0L);
        ASSERT_NEAR(CosTable[i], exact, kTableTolerance) << "i=" << i;
    }
    EXPECT_EQ(CosTable[0], 1.0f);
    EXPECT_EQ(CosTable[32768], -1.0f);
    EXPECT_EQ(CosTable[65536], 1.0f);
    EXPECT_LT(std::fabs(CosTable[16384]), 1e-15f);
}

TEST(CosTable, NegSinTableIsTheViewFromAQuarterPeriod)
{
    TestEngine();
    ASSERT_EQ(NegSinTable, CosTable + 16384);
    for (int m = 0; m < 65536; ++m)
        ASSERT_NEAR(NegSinTable[m], -std::sin(kTwoPiL * m / 65536.0L), kTableTolerance) << "m=" << m;
}

TEST(CosTable, Cos45IsCosineOfAnEighthTurnInSinglePrecision)
{
    TestEngine();
    EXPECT_EQ(Cos45, 0.70710677f);
    EXPECT_EQ(Cos45, CosTable[8192]);
    EXPECT_EQ(NegCos45, -0.70710677f);
}

TEST(CosTable, EngineStartsWithTheLargestLength)
{
    CXFFT fresh;
    EXPECT_EQ(fresh.nSize, 65536);
}

} // namespace
