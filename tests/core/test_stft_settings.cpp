// The one set of short-time settings: a window parameter is the user's value or refused (never a
// silent default), the geometries whose overlap-add division would magnify rounding are refused
// while every common one is accepted and gives the sound back within one step, the one list of
// hops, and a synthesis whose helper threads cannot start still finishes, bit for bit the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/ordered_blocks.h"
#include "core/stft_recipe.h"
#include "core/stft_synthesis.h"
#include "core/thread_start.h"

namespace {

TEST(StftSettings, AWindowParameterIsTheUsersValueOrRefusedWithItsRange)
{
    struct Good {
        const char* text;
        WindowShape shape;
        double param;
        const char* back; // WindowSpecText of the result
    };
    for (const Good& c : {Good{"kaiser:0", WindowShape::Kaiser, 0.0, "kaiser:0"},
                          Good{"kaiser", WindowShape::Kaiser, 8.6, "kaiser:8.6"},
                          Good{"kaiser:700", WindowShape::Kaiser, 700.0, "kaiser:700"},
                          Good{"chebwin", WindowShape::DolphChebyshev, 100.0, "chebwin:100"},
                          Good{"chebwin:0.5", WindowShape::DolphChebyshev, 0.5, "chebwin:0.5"},
                          Good{"gaussian", WindowShape::Gaussian, 0.0, "gaussian"},
                          Good{"gaussian:40", WindowShape::Gaussian, 40.0, "gaussian:40"},
                          Good{"hann", WindowShape::Hann, 0.0, "hann"}}) {
        std::string error;
        const auto window = ParseWindowSpec(c.text, &error);
        ASSERT_TRUE(window) << c.text << ": " << error;
        EXPECT_EQ(window->shape, c.shape) << c.text;
        EXPECT_EQ(window->param, c.param) << c.text;
        EXPECT_EQ(WindowSpecText(*window), c.back) << c.text;
        EXPECT_EQ(ParseWindowSpec(WindowSpecText(*window))->param, window->param) << c.text;
    }
    // Kaiser's beta 0 is the rectangular window, not the default beta.
    const std::vector<double> flat = MakeWindow(*ParseWindowSpec("kaiser:0"), 64);
    EXPECT_TRUE(std::all_of(flat.begin(), flat.end(), [](double v) { return v == 1.0; }));
    EXPECT_NE(MakeWindow(*ParseWindowSpec("kaiser"), 64), flat);

    SetProgramLanguage(Language::English);
    struct Bad {
        const char* text;
        const char* said; // a part of the message
    };
    for (const Bad& c : {Bad{"chebwin:0", "(0, 1000]"}, Bad{"chebwin:1001", "(0, 1000]"},
                         Bad{"kaiser:-1", "[0, 700]"}, Bad{"gaussian:0", "(0, 65536]"},
                         Bad{"hann:3", "not \"hann:3\""}, Bad{"kaiser:x", "not \"kaiser:x\""},
                         Bad{"cosine", "not \"cosine\""}}) {
        std::string error;
        EXPECT_FALSE(ParseWindowSpec(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.said), std::string::npos) << c.text << ": " << error;
    }
    // The same refusal for a request's words, whatever the front end.
    StftWords words;
    words.mode = "identity";
    words.window = "chebwin:0";
    std::string error;
    EXPECT_FALSE(StftRequestFromWords(words, false, 8000, "--", error));
    EXPECT_NE(error.find("(0, 1000]"), std::string::npos) << error;
    SetProgramLanguage(Language::Russian);
}

TEST(StftSettings, EveryOfferedHopReadsBackAsItsFraction)
{
    for (const int L : {16, 100, 1024, 1411})
        for (const int d : kStftHopFractions) {
            const std::string text = "1/" + std::to_string(d);
            const auto H = ParseStftHop(text, L);
            ASSERT_TRUE(H);
            EXPECT_EQ(StftHopText(*H, L), text) << L;
        }
    EXPECT_EQ(StftHopText(100, 1024), "100");
}

// A full-scale sound with every bin busy.
std::vector<float> Busy(int n)
{
    std::vector<float> v(static_cast<size_t>(n));
    uint32_t x = 12345;
    for (int i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        v[static_cast<size_t>(i)] = static_cast<float>(std::round(
            16000.0 * std::sin(0.031 * i) + 9000.0 * std::sin(0.7 * i + 1.0) + ((x >> 20) & 4095) - 2048.0));
    }
    return v;
}

TEST(StftSettings, IdentityComesBackWithinOneStepOrTheGeometryIsRefused)
{
    struct Case {
        const char* window;
        int L, H;
        bool bAccepted;
    };
    const Case cases[] = {
        // Hops that leave samples under only the far tails of the windows.
        {"hann", 1024, 1020, false},
        {"gaussian:57", 512, 512, false},
        {"kaiser:12", 512, 512, false},
        {"kaiser", 512, 512, false},
        {"hann", 1024, 1000, false},
        {"hann", 1024, 1024, false},
        {"blackman", 1024, 1024, false},
        // The default and common geometries.
        {"hann", 1024, 512, true},
        {"hann", 1024, 256, true},
        {"hann", 1024, 128, true},
        {"hann", 32, 8, true},
        {"hann", 16, 8, true},
        {"hamming", 1024, 512, true},
        {"hamming", 1000, 250, true},
        {"hamming", 1024, 1024, true},
        {"blackman", 1024, 512, true},
        {"blackman", 1024, 256, true},
        {"kaiser", 1024, 512, true},
        {"kaiser", 1024, 256, true},
        {"kaiser:0", 512, 512, true},
        {"gaussian", 1024, 512, true},
        {"gaussian", 1024, 256, true},
        {"chebwin", 1024, 512, true},
        {"chebwin", 1024, 256, true},
        {"rect", 1024, 1024, true},
        {"hann", 1024, 900, true},
    };
    const std::vector<float> sound = Busy(6000);
    SetProgramLanguage(Language::English);
    for (const Case& c : cases) {
        StftRequest r;
        r.window = *ParseWindowSpec(c.window);
        r.L = c.L;
        r.H = c.H;
        r.mode = StftMode::Identity;
        r.scale = StftScale::None;
        const StftStatus status = CheckStftParameters(r);
        EXPECT_EQ(status == StftStatus::Written, c.bAccepted) << c.window << " " << c.L << "/" << c.H;
        if (!c.bAccepted) {
            // The refusal names the floor (Hann hopped by its length leaves a sample under no window).
            const bool bNone = std::string(c.window) == "hann" && c.H == c.L;
            EXPECT_NE(StftStatusText(status, r).find(bNone ? "no window" : "0.0001"), std::string::npos)
                << StftStatusText(status, r);
            continue;
        }
        std::vector<int16_t> out;
        const StftOutcome outcome =
            RunStftSynthesisOnValues(r, StftSoundValues{sound.data(), 6000, 16000}, {}, out);
        ASSERT_EQ(outcome.status, StftStatus::Written) << c.window;
        ASSERT_EQ(out.size(), sound.size());
        float worst = 0.0f;
        for (size_t i = 0; i < out.size(); ++i)
            worst = std::max(worst, std::fabs(out[i] - sound[i]));
        EXPECT_LE(worst, 1.0f) << c.window << " " << c.L << "/" << c.H;
    }
    SetProgramLanguage(Language::Russian);
}

TEST(StftSettings, TheWindowIsBuiltOncePerRequest)
{
    // From the words to the written samples: the checks of the words, the synthesis's own checks
    // and its threads all take the one build (a Dolph-Chebyshev window costs O(L^2)).
    const std::vector<float> sound = Busy(20000);
    StftWords words;
    words.mode = "identity";
    words.window = "chebwin:77.5"; // a window no other test asks for
    words.length = "1999";
    words.hop = "1/4";
    const uint64_t before = WindowsBuilt();
    std::string error;
    auto r = StftRequestFromWords(words, false, 8000, "--", error);
    ASSERT_TRUE(r) << error;
    r->nThreads = 3;
    std::vector<int16_t> out;
    ASSERT_EQ(RunStftSynthesisOnValues(*r, StftSoundValues{sound.data(), 20000, 8000}, {}, out).status,
              StftStatus::Written);
    EXPECT_EQ(WindowsBuilt() - before, 1u);
}

// Threads the system will not start: the work is done by those that started, down to the calling
// thread alone, and the result is the same.
class ThreadsRefused : public ::testing::Test {
protected:
    void TearDown() override { LimitThreadStartsForTests(-1); }
};

TEST_F(ThreadsRefused, OrderedBlocksAreAllMergedByTheThreadsThatStarted)
{
    struct Worker {};
    for (const int allowed : {0, 1, 3}) {
        LimitThreadStartsForTests(allowed);
        std::vector<int64_t> merged;
        const bool completed = OrderedBlocks<Worker, int64_t>::Run(
            40, 8, [] { return std::make_unique<Worker>(); }, [](Worker&, int64_t b, int64_t& r) { r = b * b; },
            [&](int64_t b, int64_t& r) {
                EXPECT_EQ(r, b * b);
                merged.push_back(b);
                return true;
            });
        EXPECT_TRUE(completed);
        EXPECT_EQ(merged.size(), 40u) << allowed << " threads allowed";
    }
}

TEST_F(ThreadsRefused, ASynthesisOnRefusedThreadsGivesTheSameSamples)
{
    const std::vector<float> sound = Busy(300000);
    StftRequest r;
    r.mode = StftMode::MagnitudeRandomPhase;
    r.L = 512;
    r.H = 128;
    r.seed = 3;
    r.scale = StftScale::Peak; // rounded on threads after the gain is known
    r.nThreads = 1;
    std::vector<int16_t> alone;
    ASSERT_EQ(RunStftSynthesisOnValues(r, StftSoundValues{sound.data(), 300000, 8000}, {}, alone).status,
              StftStatus::Written);
    r.nThreads = 8;
    for (const int allowed : {0, 1, 3}) {
        LimitThreadStartsForTests(allowed);
        std::vector<int16_t> some;
        EXPECT_EQ(RunStftSynthesisOnValues(r, StftSoundValues{sound.data(), 300000, 8000}, {}, some).status,
                  StftStatus::Written)
            << allowed << " threads allowed";
        EXPECT_EQ(some, alone) << allowed << " threads allowed";
    }
}

} // namespace
