// The words of a short-time synthesis that both front ends read: a length in milliseconds (typed
// "32ms" or chosen as a number) and a seed.
#include <cstdio>
#include <limits>

#include <gtest/gtest.h>

#include "core/stft_recipe.h"

namespace {

TEST(StftWords, AMillisecondNumberGivesTheLengthItsTextGives)
{
    struct Case {
        double ms;
        uint32_t rate;
        int nSamples;
    };
    // Rounded to the nearest sample: 32 ms at 44.1 kHz is 1411.2, 12.5 ms at 8 kHz exactly 100,
    // 0.0625 ms at 8 kHz half a sample (rounded away from zero).
    for (const Case c : {Case{32, 48000, 1536}, Case{32, 44100, 1411}, Case{12.5, 8000, 100}, Case{0.0625, 8000, 1},
                         Case{20.03, 16000, 320}, Case{20.04, 16000, 321}}) {
        char text[64];
        std::snprintf(text, sizeof text, "%.17gms", c.ms);
        EXPECT_EQ(StftLengthOfMilliseconds(c.ms, c.rate), c.nSamples) << text << " at " << c.rate;
        EXPECT_EQ(ParseStftLength(text, c.rate), c.nSamples) << text << " at " << c.rate;
    }
    for (const double ms : {0.0, -5.0, 0.06, std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(), 1e12})
        EXPECT_EQ(StftLengthOfMilliseconds(ms, 8000), std::nullopt) << ms;
}

TEST(StftWords, ASeedIsItsDigitsUpToSixtyFourBits)
{
    EXPECT_EQ(ParseStftSeed("0"), 0u);
    EXPECT_EQ(ParseStftSeed("123456789012345"), 123456789012345u);
    EXPECT_EQ(ParseStftSeed("18446744073709551615"), std::numeric_limits<uint64_t>::max());
    for (const char* bad : {"", "18446744073709551616", "-1", "+1", "1.5", "12a", " 1", "0x10"})
        EXPECT_EQ(ParseStftSeed(bad), std::nullopt) << bad;
}

} // namespace
