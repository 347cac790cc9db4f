// The words of a short-time synthesis that both front ends read: a length in milliseconds (typed
// "32ms" or chosen as a number), a hop and a seed.
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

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

// "1/2", "1/4" and "1/8" are those parts of the window length, rounded down, whether the length
// is given in samples or in milliseconds; a number is that many samples.
TEST(StftWords, AHopWordIsItsPartOfTheWindowLength)
{
    struct Case {
        const char* length;
        uint32_t rate;
        int L;
        int half, quarter, eighth;
    };
    for (const Case c : {Case{"16", 8000, 16, 8, 4, 2}, Case{"17", 8000, 17, 8, 4, 2},
                         Case{"100", 8000, 100, 50, 25, 12}, Case{"1000", 8000, 1000, 500, 250, 125},
                         Case{"32ms", 44100, 1411, 705, 352, 176}, Case{"32ms", 48000, 1536, 768, 384, 192},
                         Case{"65536", 48000, 65536, 32768, 16384, 8192}}) {
        for (const auto& [hop, H] : {std::pair{"1/2", c.half}, std::pair{"1/4", c.quarter}, std::pair{"1/8", c.eighth},
                                     std::pair{"3", 3}}) {
            SCOPED_TRACE(std::string(c.length) + " at " + std::to_string(c.rate) + ", hop " + hop);
            EXPECT_EQ(ParseStftHop(hop, c.L), H);
            StftWords words;
            words.mode = "identity";
            words.length = c.length;
            words.hop = hop;
            std::string error;
            const auto request = StftRequestFromWords(words, false, c.rate, "--", error);
            ASSERT_TRUE(request) << error;
            EXPECT_EQ(request->L, c.L);
            EXPECT_EQ(request->H, H);
        }
    }
    // Below eight samples an eighth is still one sample.
    EXPECT_EQ(ParseStftHop("1/8", 7), 1);
}

} // namespace
