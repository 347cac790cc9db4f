// The ranges the arithmetic can hold: the signal-to-noise ratios the noise can be computed at, the
// number of workers, and the refusal of results lost to overflow or to zeros, through the short-time
// synthesis as trevask-cli and the Python module call it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <limits>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/stft_recipe.h"
#include "core/stft_synthesis.h"
#include "core/value_checks.h"

namespace {

TEST(SnrRange, TheRatiosTheNoiseCanBeComputedAtAndNoOthers)
{
    struct Case {
        const char* typed;
        bool bComputable;
    };
    const Case cases[] = {
        {"0", true},     {"-300", true},   {"300", true},      {"-299.5", true}, {"-300.001", false},
        {"300.5", false}, {"-700", false}, {"1e300", false}, {"nan", false},   {"inf", false},
        {"-inf", false},
    };
    for (const Case& c : cases) {
        StftWords words;
        words.mode = "identity";
        words.snr = c.typed;
        std::string error;
        const auto request = StftRequestFromWords(words, false, 8000, "--", error);
        EXPECT_EQ(request.has_value(), c.bComputable) << c.typed << ": " << error;
        if (!c.bComputable) {
            EXPECT_EQ(error, SnrRefusal(c.typed)) << c.typed;
        }
        // A request made otherwise (a recipe's field) meets the same rule.
        StftRequest r;
        r.mode = StftMode::Identity;
        // strtod reads "nan", "inf", "-inf" and "1e300" as the doubles they name, so the field
        // check sees the same values the word parser refused.
        r.snrDb = std::strtod(c.typed, nullptr);
        EXPECT_EQ(CheckStftParameters(r) == StftStatus::Written, c.bComputable) << c.typed;
    }
    // The message takes the lower bound, the upper bound and the typed text, in that order.
    EXPECT_EQ(Text(Msg::StftBadSnr, Language::English, {"-300", "300", "-700"}),
              "The signal-to-noise ratio must be a number of decibels from -300 to 300, not \"-700\".");
}

// Zero asks for one worker per core and must land between 1 and kMaxWorkers. Counts from 1 to 256
// come back unchanged. Negative counts, 257 and anything larger, up to the largest long long, give
// no value.
TEST(Workers, ZeroIsOnePerCoreAndTheCapHolds)
{
    const auto cores = WorkerCount(0);
    ASSERT_TRUE(cores.has_value());
    EXPECT_GE(*cores, 1);
    EXPECT_LE(*cores, kMaxWorkers);
    for (const long long n : {1LL, 2LL, 256LL})
        EXPECT_EQ(WorkerCount(n), static_cast<int>(n));
    for (const long long n : {-1LL, 257LL, 200000LL, std::numeric_limits<long long>::max()})
        EXPECT_FALSE(WorkerCount(n).has_value()) << n;
}

TEST(ResultCheckRule, InfinitiesAndNansAreNotFiniteAndZerosFromSoundAreLost)
{
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    // PeakWith folds in magnitudes: -7 then 5 gives 7. Once a NaN is folded in, it stays, even
    // when a larger 5.0 follows.
    EXPECT_TRUE(std::isnan(PeakWith(PeakWith(0.0, nan), 5.0))) << "a NaN stays, whatever comes after it";
    EXPECT_EQ(PeakWith(PeakWith(0.0, -7.0), 5.0), 7.0);
    struct Case {
        double peak;
        bool bHeard;
        ResultCheck check;
    };
    const Case cases[] = {
        {1.0, true, ResultCheck::Usable},      {1e300, true, ResultCheck::Usable},
        {inf, true, ResultCheck::NotFinite},   {nan, false, ResultCheck::NotFinite},
        {0.0, true, ResultCheck::LostToZero},  {0.0, false, ResultCheck::Usable},
    };
    // CheckResult takes the peak and a callable that says whether the input had sound. An infinite
    // or NaN peak is NotFinite, whatever the callable says. A zero peak counts as LostToZero only
    // when there was sound; for silence it is Usable.
    for (const Case& c : cases)
        EXPECT_EQ(CheckResult(c.peak, [&] { return c.bHeard; }), c.check) << c.peak << " " << c.bHeard;
}

// The short-time synthesis of values held in memory at the extremes: what it cannot compute is
// refused, never handed out as silence.
TEST(StftAtTheExtremes, WhatCannotBeComputedIsRefused)
{
    // A sine at 0.37 radians per sample plus a ±0.4 alternation, both scaled by level, so the peak
    // is close to level itself; at 3e38 that is just under the largest float.
    auto alternating = [](float level) {
        std::vector<float> v(4000);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<float>(level * (0.6 * std::sin(0.37 * static_cast<double>(i)) + (i % 2 ? 0.4 : -0.4)));
        return v;
    };
    struct Case {
        const char* name;
        std::vector<float> values;
        StftMode mode;
        StftScale scale;
        std::optional<double> snrDb;
        StftStatus status;
    };
    const Case cases[] = {
        {"16-bit level", alternating(9000.0f), StftMode::Identity, StftScale::Peak, {}, StftStatus::Written},
        {"near the float limit", alternating(3e38f), StftMode::Identity, StftScale::Peak, {}, StftStatus::NotFinite},
        {"near the float limit, unscaled", alternating(3e38f), StftMode::MagnitudeZeroPhase, StftScale::None, {},
         StftStatus::NotFinite},
        {"near the float limit, random phase", alternating(3e38f), StftMode::MagnitudeRandomPhase, StftScale::Rms, {},
         StftStatus::NotFinite},
        {"large but within", alternating(1e30f), StftMode::Identity, StftScale::Peak, {}, StftStatus::Written},
        {"noise at -700 dB", alternating(9000.0f), StftMode::Identity, StftScale::Peak, -700.0, StftStatus::BadSnr},
        {"noise at -300 dB", alternating(9000.0f), StftMode::Identity, StftScale::Peak, -300.0, StftStatus::Written},
        {"noise at -300 dB on huge values", alternating(1e30f), StftMode::Identity, StftScale::Peak, -300.0,
         StftStatus::NotFinite},
        {"silence", std::vector<float>(4000, 0.0f), StftMode::Identity, StftScale::Peak, {}, StftStatus::Written},
        {"values too small for the peak scale's gain", std::vector<float>(4000, 1e-44f), StftMode::Identity,
         StftScale::Peak, {}, StftStatus::LostToZero},
        {"values below half a step, unscaled", alternating(0.2f), StftMode::MagnitudeZeroPhase, StftScale::None, {},
         StftStatus::LostToZero},
        {"small values, scaled to the peak", alternating(1e-3f), StftMode::Identity, StftScale::Peak, {},
         StftStatus::Written},
    };
    // Each case runs 4000 values at 8000 Hz through a window of 256 and a hop of 64 on two
    // threads. A Written result must give one 16-bit sample per value. A refusal must leave
    // samples empty and still have a status text.
    for (const Case& c : cases) {
        StftRequest r;
        r.mode = c.mode;
        r.scale = c.scale;
        r.snrDb = c.snrDb;
        r.L = 256;
        r.H = 64;
        r.nThreads = 2;
        r.path1 = "x1";
        std::vector<int16_t> samples;
        const StftOutcome outcome =
            RunStftSynthesisOnValues(r, {c.values.data(), static_cast<int64_t>(c.values.size()), 8000}, {}, samples);
        EXPECT_EQ(outcome.status, c.status) << c.name;
        if (c.status == StftStatus::Written) {
            EXPECT_EQ(samples.size(), c.values.size()) << c.name;
        } else {
            EXPECT_TRUE(samples.empty()) << c.name;
            EXPECT_FALSE(StftStatusText(c.status, r).empty()) << c.name;
        }
    }
    StftRequest named;
    named.path1 = "x1";
    // rfind from position 0 matches only a prefix, so the text must begin with path1 and ": ".
    EXPECT_EQ(StftStatusText(StftStatus::NotFinite, named).rfind("x1: ", 0), 0u);
}

} // namespace
