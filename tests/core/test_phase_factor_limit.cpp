// The phase factor's limit: k is usable while 2*pi*|k|*(N/2 - 1) is finite and below 2^24. The
// bounds the help, man page and README give for each N hold on both sides, and the refusal names
// k, N and the bound.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/messages.h"
#include "core/synth_checks.h"

namespace {

struct LimitCase {
    int N;
    double documented; // the bound as the documentation writes it (one decimal)
};

TEST(PhaseFactorLimit, TheDocumentedBoundsHoldOnBothSides)
{
    for (const LimitCase c : {LimitCase{64, 86134.7}, LimitCase{256, 21025.0}, LimitCase{1024, 5225.4},
                              LimitCase{4096, 1304.4}, LimitCase{16384, 326.0}, LimitCase{65536, 81.5}}) {
        EXPECT_NEAR(PhaseFactorBound(c.N), c.documented, 0.05) << c.N;
        const float below = static_cast<float>(c.documented - 0.1), above = static_cast<float>(c.documented + 0.1);
        EXPECT_TRUE(IsPhaseFactorUsable(below, c.N)) << c.N;
        EXPECT_TRUE(IsPhaseFactorUsable(-below, c.N)) << c.N;
        EXPECT_FALSE(IsPhaseFactorUsable(above, c.N)) << c.N;
        EXPECT_FALSE(IsPhaseFactorUsable(-above, c.N)) << c.N;
        EXPECT_EQ(PhaseFactorRefusal(below, c.N), "");
        const std::string refusal = PhaseFactorRefusal(above, c.N, "typed");
        EXPECT_NE(refusal.find("typed"), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(std::to_string(c.N)), std::string::npos) << refusal;
    }
}

TEST(PhaseFactorLimit, NotFiniteFactorsAreRefusedAtEveryN)
{
    for (const int N : {64, 65536})
        for (const float k : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max()})
            EXPECT_FALSE(IsPhaseFactorUsable(k, N)) << k << " " << N;
    EXPECT_TRUE(IsPhaseFactorUsable(0.0f, 65536));
}

} // namespace
