// The axis, cursor and readout arithmetic of the viewer: round steps, bin <-> column <-> Hz, the
// ticks of both axes over every rate, N and display mode, and the readout numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "viewer/plot_axes.h"

using namespace plot;

namespace {

// ---- round steps and numbers -------------------------------------------------------------------

struct StepCase {
    double fMin;
    double fStep;
};

class NiceStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(NiceStepTest, IsTheSmallestOneTwoFiveValueNotBelowTheMinimum)
{
    EXPECT_DOUBLE_EQ(NiceStep(GetParam().fMin), GetParam().fStep);
}

INSTANTIATE_TEST_SUITE_P(Table, NiceStepTest,
                         ::testing::Values(StepCase{1.0, 1.0}, StepCase{1.01, 2.0}, StepCase{2.0, 2.0},
                                           StepCase{3.0, 5.0}, StepCase{7.0, 10.0}, StepCase{10.0, 10.0},
                                           StepCase{1234.0, 2000.0}, StepCase{0.3, 0.5}, StepCase{0.07, 0.1},
                                           StepCase{0.001, 0.001}, StepCase{0.0, 1.0}, StepCase{-5.0, 1.0}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(FormatFixed, UsesAPointAndNeverWritesMinusZero)
{
    EXPECT_EQ(FormatFixed(3.14159, 3), "3.142");
    EXPECT_EQ(FormatFixed(-0.0004, 3), "0.000");
    EXPECT_EQ(FormatFixed(-0.0, 1), "0.0");
    EXPECT_EQ(FormatFixed(-12.25, 1), "-12.2"); // exact tie: to even
    EXPECT_EQ(FormatFixed(2500.0, 0), "2500");
    EXPECT_EQ(DecimalsForStep(5000.0), 0);
    EXPECT_EQ(DecimalsForStep(1.0), 0);
    EXPECT_EQ(DecimalsForStep(0.5), 1);
    EXPECT_EQ(DecimalsForStep(0.1), 1);
    EXPECT_EQ(DecimalsForStep(0.05), 2);
    EXPECT_EQ(FormatSignificant(131900.0), "1.319e+05");
    EXPECT_EQ(FormatSignificant(12.3456), "12.35");
}

// ---- bins, columns and frequencies ---------------------------------------------------------------

struct MappingCase {
    bool bPixelMode;
    int N;
    int nWidth;  // client width
    int nScroll; // used in pixel mode
};

std::string MappingName(const MappingCase& c)
{
    return std::string(c.bPixelMode ? "Pixel" : "Fit") + "_N" + std::to_string(c.N) + "_W" +
           std::to_string(c.nWidth) + "_S" + std::to_string(c.nScroll);
}

std::vector<MappingCase> AllMappings()
{
    std::vector<MappingCase> cases;
    for (int N : {64, 256, 1024, 4096, 16384, 65536}) {
        const int H = N / 2;
        cases.push_back({false, N, 1000, 0});
        cases.push_back({false, N, 333, 0});
        cases.push_back({true, N, 1000, 0});
        if (H > 1000) {
            cases.push_back({true, N, 1000, H / 2 + 7}); // scrolled into the middle
            cases.push_back({true, N, 1000, H - 1000});  // at the right end
        }
    }
    return cases;
}

class BinAtXTest : public ::testing::TestWithParam<MappingCase> {};

// Every column of the plot maps to the bin whose column lies nearest (ties: either neighbour), so
// the column of a bin gives that bin back.
TEST_P(BinAtXTest, FindsTheNearestBinOfEveryColumn)
{
    const MappingCase c = GetParam();
    const int H = c.N / 2;
    const HorizontalMapping m = MappingFor(c.bPixelMode, H, c.nWidth, c.nScroll);
    for (int x = 0; x < c.nWidth; ++x) {
        const int k = BinAtX(x, H, m.nWidth, m.nOffset);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, H);
        const int d = std::abs(BinX(k, H, m.nWidth, m.nOffset) - x);
        // The bins on either side of k lie no nearer.
        for (int j : {k - 1, k + 1}) {
            if (j < 0 || j >= H)
                continue;
            ASSERT_GE(std::abs(BinX(j, H, m.nWidth, m.nOffset) - x), d) << "x " << x << " k " << k;
        }
        if (c.bPixelMode && x + m.nOffset < H) {
            ASSERT_EQ(k, x + m.nOffset); // one bin per column
        }
    }
    // Widths between H and 2H, where each bin has a column of its own but the truncated columns
    // lie up to one column left of k * P / H.
    if (!c.bPixelMode) {
        for (int w : {H + 1, H + H / 3, 2 * H - 1}) {
            for (int k = 0; k < H; ++k)
                ASSERT_EQ(BinAtX(BinX(k, H, w, 0), H, w, 0), k) << "width " << w << " bin " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryN, BinAtXTest, ::testing::ValuesIn(AllMappings()),
                         [](const auto& info) { return MappingName(info.param); });

TEST(BinOfFrequency, RoundsToTheNearestBinAndRefusesFrequenciesOutsideTheBins)
{
    // 8000 Hz, N = 64: 125 Hz per bin, bins 0 .. 31.
    EXPECT_EQ(BinOfFrequency(1000.0, 8000, 64), 8);
    EXPECT_EQ(BinOfFrequency(1062.0, 8000, 64), 8);
    EXPECT_EQ(BinOfFrequency(1063.0, 8000, 64), 9);
    EXPECT_EQ(BinOfFrequency(3937.5, 8000, 64), 31); // half a bin beyond the last one
    EXPECT_EQ(BinOfFrequency(3940.0, 8000, 64), -1);
    EXPECT_EQ(BinOfFrequency(-70.0, 8000, 64), -1);
    EXPECT_EQ(BinOfFrequency(1000.0, 0, 64), -1);
    EXPECT_EQ(BinOfFrequency(std::nan(""), 8000, 64), -1);
    // A frequency of one file finds the same bin in another file of the same rate and N, and the
    // bin of the same frequency at another rate.
    EXPECT_EQ(BinOfFrequency(BinFrequency(1234, 44100, 65536), 44100, 65536), 1234);
    EXPECT_EQ(BinOfFrequency(BinFrequency(100, 44100, 1024), 22050, 1024), 200);
}

// ---- ticks ---------------------------------------------------------------------------------------

struct TickCase {
    uint32_t nRate;
    MappingCase map;
};

class FrequencyTicksTest : public ::testing::TestWithParam<TickCase> {};

TEST_P(FrequencyTicksTest, StandOnRoundFrequenciesAtTheirColumnsWithRoomForTheirLabels)
{
    const TickCase c = GetParam();
    const int H = c.map.N / 2;
    const HorizontalMapping m = MappingFor(c.map.bPixelMode, H, c.map.nWidth, c.map.nScroll);
    const int nSpacing = 60;
    const std::vector<Tick> ticks = FrequencyTicks(c.nRate, c.map.N, c.map.nWidth, m, nSpacing);
    ASSERT_FALSE(ticks.empty());
    const double step = ticks.size() > 1 ? ticks[1].fValue - ticks[0].fValue : 0.0;
    if (ticks.size() > 1) {
        EXPECT_DOUBLE_EQ(NiceStep(step), step) << "not a 1-2-5 step";
    }
    for (size_t i = 0; i < ticks.size(); ++i) {
        const Tick& t = ticks[i];
        ASSERT_GE(t.nPos, 0);
        ASSERT_LT(t.nPos, c.map.nWidth);
        EXPECT_LE(t.fValue, c.nRate / 2.0);
        EXPECT_NEAR(std::remainder(t.fValue, step == 0.0 ? 1.0 : step), 0.0, 1e-6);
        // The column of the tick is that of its frequency in the plot's mapping.
        const double bin = t.fValue * c.map.N / c.nRate;
        EXPECT_EQ(t.nPos, static_cast<int>((bin - m.nOffset) * m.nWidth / H)) << t.fValue;
        if (bin == std::floor(bin)) {
            EXPECT_EQ(t.nPos, BinX(static_cast<int>(bin), H, m.nWidth, m.nOffset)) << "on bin " << bin;
        }
        // kHz from 10 kHz on; the number reads back as the value.
        EXPECT_EQ(t.bKiloHertz, t.fValue >= 10000.0);
        EXPECT_NEAR(std::stod(t.number) * (t.bKiloHertz ? 1000.0 : 1.0), t.fValue, 1e-6) << t.number;
        if (i > 0) {
            EXPECT_GE(t.nPos - ticks[i - 1].nPos, nSpacing - 1) << "ticks too close";
        }
    }
}

std::vector<TickCase> AllTickCases()
{
    std::vector<TickCase> cases;
    for (uint32_t rate : {8000u, 22050u, 44100u, 48000u, 96000u})
        for (const MappingCase& m : AllMappings())
            cases.push_back({rate, m});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryRateAndN, FrequencyTicksTest, ::testing::ValuesIn(AllTickCases()),
                         [](const auto& info) {
                             return "R" + std::to_string(info.param.nRate) + "_" + MappingName(info.param.map);
                         });

TEST(FrequencyTicks, WorkedExamples)
{
    // 8000 Hz, N = 64, fit to 1000 columns: 4 Hz per column, 60 columns need 240 Hz: steps of
    // 500 Hz, 4 bins = 125 columns apart; the last visible column shows 3996 Hz.
    std::vector<Tick> t = FrequencyTicks(8000, 64, 1000, MappingFor(false, 32, 1000, 0), 60);
    ASSERT_EQ(t.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(t[i].nPos, 125 * i);
        EXPECT_EQ(t[i].fValue, 500.0 * i);
    }
    EXPECT_EQ(t[3].number, "1500");

    // 44100 Hz, N = 65536, fit: 22.05 Hz per column, steps of 2000 Hz; 10 kHz and up in kHz.
    t = FrequencyTicks(44100, 65536, 1000, MappingFor(false, 32768, 1000, 0), 60);
    ASSERT_EQ(t.size(), 12u);
    EXPECT_EQ(t[1].nPos, 90); // 2000 Hz = bin 2972.2, column 90.7
    EXPECT_EQ(t[5].number, "10");
    EXPECT_TRUE(t[5].bKiloHertz);
    EXPECT_EQ(t[11].fValue, 22000.0);
    EXPECT_EQ(t[11].nPos, 997);

    // 48000 Hz, N = 1024 in pixel mode: one bin (46.875 Hz) per column, steps of 5000 Hz; the
    // spectrum ends at 24 kHz, column 512.
    t = FrequencyTicks(48000, 1024, 1000, MappingFor(true, 512, 1000, 0), 60);
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[1].nPos, 106);
    EXPECT_EQ(t[4].fValue, 20000.0);

    // Scrolled: the first tick is the first multiple of the step at or right of the view.
    t = FrequencyTicks(8000, 65536, 1000, MappingFor(true, 32768, 1000, 1000), 60);
    ASSERT_FALSE(t.empty());
    EXPECT_GE(t[0].fValue, BinFrequency(1000, 8000, 65536));
    EXPECT_EQ(FrequencyTicks(0, 1024, 1000, MappingFor(false, 512, 1000, 0), 60).size(), 0u);
}

TEST(PhaseTicks, RoundRadiansAtTheRowsOfTheCurve)
{
    // 20 rows per radian; 30 rows need 1.5 rad: steps of 2 rad from -10 to 10.
    const std::vector<Tick> t = PhaseTicks(10.0f, -10.0f, 401, 30);
    ASSERT_EQ(t.size(), 11u);
    EXPECT_EQ(t.front().fValue, -10.0);
    EXPECT_EQ(t.front().nPos, 400);
    EXPECT_EQ(t[5].nPos, 200);
    EXPECT_EQ(t[5].number, "0");
    EXPECT_EQ(t.back().nPos, 0);
    for (const Tick& tick : t)
        EXPECT_EQ(tick.nPos, PhaseY(static_cast<float>(tick.fValue), 10.0f, -10.0f, 401));

    // Fractional steps are written with their decimals.
    const std::vector<Tick> small = PhaseTicks(0.9f, -0.3f, 121, 20);
    ASSERT_GE(small.size(), 2u);
    EXPECT_EQ(small[0].number, "-0.2");
    EXPECT_TRUE(PhaseTicks(0.0f, -1e-30f, 1, 20).empty());
    EXPECT_TRUE(PhaseTicks(1.0f, 1.0f, 500, 20).empty());
}

// Ranges down to the tiny ones of a silent or constant window: every label reads back as its
// value, neighbours differ, and none is longer than "-8.888e-08".
TEST(PhaseTicks, TinyRangesAreWrittenAsShortNumbers)
{
    struct Case {
        float fMax, fMin;
        const char* first; // the lowest tick's number
    };
    for (const Case& c : {Case{0.0f, -1e-6f, "-9e-07"}, Case{3e-7f, -2e-7f, "-2e-07"}, Case{0.50002f, 0.5f, "0.500005"},
                          Case{1e-3f, 0.0f, "0.0000"}, Case{0.0f, -2.4e-7f, "-2.0e-07"}}) {
        const std::vector<Tick> t = PhaseTicks(c.fMax, c.fMin, 401, 40);
        ASSERT_GE(t.size(), 2u) << c.fMin;
        EXPECT_EQ(t.front().number, c.first) << c.fMin;
        const double step = t[1].fValue - t[0].fValue;
        for (size_t i = 0; i < t.size(); ++i) {
            const std::string& n = t[i].number;
            char* end = nullptr;
            const double v = std::strtod(n.c_str(), &end);
            EXPECT_EQ(*end, '\0') << n;
            EXPECT_NEAR(v, t[i].fValue, step * 1e-6) << n;
            EXPECT_LE(n.size(), 10u) << n;
            if (i > 0) {
                EXPECT_NE(n, t[i - 1].number);
            }
        }
    }
}

TEST(GridLabel, NamesTheLevelBelowTheLargestBin)
{
    EXPECT_EQ(GridLabel(0), "0");
    EXPECT_EQ(GridLabel(10), "-10");
    EXPECT_EQ(GridLabel(110), "-110");
}

// ---- readout and CSV -----------------------------------------------------------------------------

TEST(Readout, GivesFrequencyLevelLinearValueAndPhase)
{
    const SpectrumBin tenth{100.0f, -3.14159f};
    Readout r = FormatReadout(tenth, 10, 1000.0f, 44100, 1024); // 43.07 Hz per bin
    EXPECT_EQ(r.frequency, "431");
    EXPECT_EQ(r.levelDB, "-20.0");
    EXPECT_EQ(r.linear, "100");
    EXPECT_EQ(r.phase, "-3.142");

    r = FormatReadout(SpectrumBin{0.0f, 0.0f}, 3, 1000.0f, 48000, 65536); // 0.73 Hz per bin
    EXPECT_EQ(r.frequency, "2.20");
    EXPECT_EQ(r.levelDB, "-∞");
    EXPECT_EQ(r.phase, "0.000");

    r = FormatReadout(SpectrumBin{1000.0f, 0.5f}, 7, 1000.0f, 8000, 4096); // 1.95 Hz per bin
    EXPECT_EQ(r.frequency, "13.7");
    EXPECT_EQ(r.levelDB, "0.0");
}

TEST(LargestBin, IsTheFirstOfEqualMaxima)
{
    const SpectrumBin bins[] = {{1.0f, 0}, {5.0f, 0}, {2.0f, 0}, {5.0f, 0}};
    EXPECT_EQ(LargestBin(bins, 4), 1);
    EXPECT_EQ(LargestBin(bins, 1), 0);
    EXPECT_EQ(LargestBin(bins, 0), -1);
}

} // namespace
