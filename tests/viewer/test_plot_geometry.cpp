// The coordinate functions of the plots: bin to x, level to y, phase to y, labels.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "viewer/plot_geometry.h"

using namespace plot;

namespace {

// One row of the table below: the mapping inputs (display mode, H bins, client width, scroll
// position), a bin i, and the column x that BinX must give for it.
struct BinXCase {
    bool bPixelMode;
    int nBins;
    int nClientWidth;
    int nScrollPos;
    int i;
    int x;
};

class BinXTest : public ::testing::TestWithParam<BinXCase> {};

// The width and offset come from MappingFor, so each case checks MappingFor and BinX together
// rather than BinX with hand-made values.
TEST_P(BinXTest, MapsBinToColumn)
{
    const BinXCase c = GetParam();
    const HorizontalMapping m = MappingFor(c.bPixelMode, c.nBins, c.nClientWidth, c.nScrollPos);
    EXPECT_EQ(BinX(c.i, c.nBins, m.nWidth, m.nOffset), c.x);
}

// Example: 32 bins over 1000 columns put bin 1 at floor(1 * 1000 / 32) = floor(31.25) = 31 and bin
// 31 at floor(968.75) = 968. In pixel mode scrolled to 100, bin 99 lands at -1, just left of the
// view.
INSTANTIATE_TEST_SUITE_P(
    FitAndPixel, BinXTest,
    ::testing::Values(
        // Fit mode: floor(i * P / H).
        BinXCase{false, 32, 1000, 0, 0, 0}, BinXCase{false, 32, 1000, 0, 1, 31},
        BinXCase{false, 32, 1000, 0, 31, 968}, BinXCase{false, 32, 1000, 0, 16, 500},
        BinXCase{false, 32768, 1000, 0, 32767, 999}, BinXCase{false, 32768, 1000, 0, 33, 1},
        // Fit mode ignores the scroll position.
        BinXCase{false, 32, 1000, 77, 1, 31},
        // Pixel mode: i - o, negative left of the view.
        BinXCase{true, 32768, 1000, 100, 100, 0}, BinXCase{true, 32768, 1000, 100, 99, -1},
        BinXCase{true, 32768, 1000, 100, 1099, 999}, BinXCase{true, 32768, 1000, 31768, 0, -31768},
        BinXCase{true, 32, 1000, 0, 31, 31}));

// TopLevelDB(1000) is 60 dB, and a row is 2 + (top - level) * height / range, truncated. For
// example, 100 is 40 dB, 20 dB down, giving 20 * 600 / 100 = 120 rows, so row 122.
TEST(AmplitudeY, LargestBinLiesOnTheFirstGridLineAndLevelsScaleLinearlyInDB)
{
    const double top = TopLevelDB(1000.0f); // 60 dB
    EXPECT_EQ(AmplitudeY(1000.0f, top, 100, 600), 2);
    EXPECT_EQ(AmplitudeY(100.0f, top, 100, 600), 122);  // 20 dB down: 1/5 of 600
    EXPECT_EQ(AmplitudeY(10.0f, top, 100, 600), 242);   // 40 dB down
    EXPECT_EQ(AmplitudeY(1e-2f, top, 100, 600), 602);   // exactly the range down: just below
    // The same 1e-2 (100 dB down) over a 60 dB range gives 100 * 600 / 60 = 1000 rows, so row
    // 1002.
    EXPECT_EQ(AmplitudeY(1e-2f, top, 60, 600), 1002);   // further down with a smaller range
    EXPECT_EQ(AmplitudeY(1.0f, top, 120, 600), 302);    // 60 of 120 dB
}

// Truncating toward zero rather than flooring matters here: flooring -0.6 would give row 1 instead
// of 2.
TEST(AmplitudeY, BinAboveTheMaximumTruncatesTowardZeroBeforeTheOffset)
{
    const double top = TopLevelDB(100.0f);
    // 1 dB above the maximum at 100 dB over 60 rows: -0.6 truncates to 0.
    EXPECT_EQ(AmplitudeY(100.0f * std::pow(10.0f, 0.05f), top, 100, 60), 2);
    // 20 dB above: -120 rows.
    EXPECT_EQ(AmplitudeY(1000.0f, top, 100, 600), -118);
}

// With a height of zero every finite offset scales to zero rows, so only the constant 2 remains.
TEST(AmplitudeY, HeightZeroPutsEveryFiniteLevelOnRowTwo)
{
    const double top = TopLevelDB(1000.0f);
    for (float a : {1000.0f, 1.0f, 1e-3f, 1e-30f})
        EXPECT_EQ(AmplitudeY(a, top, 100, 0), 2) << a;
}

// Zero, negative and NaN levels go to kFarCoordinate + 2, far below, and +infinity goes to
// -kFarCoordinate + 2, far above. Either way the curve still gets an integer row.
TEST(AmplitudeY, LevelsWithoutAFinitePlaceGoFarBelowWithoutOverflow)
{
    const double top = TopLevelDB(1000.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(AmplitudeY(0.0f, top, 100, 600), kFarCoordinate + 2);
    EXPECT_EQ(AmplitudeY(-1.0f, top, 100, 600), kFarCoordinate + 2);
    EXPECT_EQ(AmplitudeY(nan, top, 100, 600), kFarCoordinate + 2);
    EXPECT_EQ(AmplitudeY(inf, top, 100, 600), -kFarCoordinate + 2);
    // A reference of 0 or infinity makes every level infinite or NaN; still defined rows.
    EXPECT_EQ(AmplitudeY(1.0f, TopLevelDB(0.0f), 100, 600), -kFarCoordinate + 2);
    // Infinity minus infinity is NaN, which takes the far-below row like any NaN level.
    EXPECT_EQ(AmplitudeY(inf, TopLevelDB(inf), 100, 600), kFarCoordinate + 2);
    // Tiny but non-zero: 600 dB below the maximum, far below but where it belongs (3600 rows).
    EXPECT_NEAR(AmplitudeY(1e-27f, top, 100, 600), 3602, 1);
}

// Doubles are truncated toward zero and clamped to ±kFarCoordinate. NaN takes the positive bound,
// the same far-below side that undefined levels and phases get.
TEST(ClampToCoordinate, TruncatesAndClamps)
{
    EXPECT_EQ(ClampToCoordinate(2.9), 2);
    EXPECT_EQ(ClampToCoordinate(-2.9), -2);
    EXPECT_EQ(ClampToCoordinate(1e300), kFarCoordinate);
    EXPECT_EQ(ClampToCoordinate(-1e300), -kFarCoordinate);
    EXPECT_EQ(ClampToCoordinate(std::numeric_limits<double>::quiet_NaN()), kFarCoordinate);
}

struct GridCase {
    int nRangeDB;
    int h;
    std::vector<int> rows;
};

class GridYTest : public ::testing::TestWithParam<GridCase> {};

// One line for each 10 dB offset below the top, from 0 up to but excluding the range itself, so 60
// dB gives six lines.
TEST_P(GridYTest, LinesEveryTenDBBelowTheRange)
{
    const GridCase c = GetParam();
    std::vector<int> rows;
    for (int off = 0; off < c.nRangeDB; off += 10)
        rows.push_back(GridY(off, c.nRangeDB, c.h));
    EXPECT_EQ(rows, c.rows);
}

// Each row is 2 + offset * h / range, truncated: for 70 dB over 100 rows, offset 40 gives 57.14,
// so row 59. A height of 0 stacks every line on row 2.
INSTANTIATE_TEST_SUITE_P(
    Ranges, GridYTest,
    ::testing::Values(GridCase{60, 600, {2, 102, 202, 302, 402, 502}},
                      GridCase{120, 600, {2, 52, 102, 152, 202, 252, 302, 352, 402, 452, 502, 552}},
                      GridCase{100, 600, {2, 62, 122, 182, 242, 302, 362, 422, 482, 542}},
                      GridCase{70, 100, {2, 16, 30, 44, 59, 73, 87}}, // 10*100/70 = 14.28...: truncated
                      GridCase{80, 0, {2, 2, 2, 2, 2, 2, 2, 2}}));

// The maximum maps to row 0 and the minimum to row h - 1, for every height from 2 up.
TEST(PhaseY, ExtremesLieOnTheTopAndBottomRows)
{
    for (int h : {2, 3, 100, 599, 600, 1080}) {
        EXPECT_EQ(PhaseY(2.5f, 2.5f, -7.25f, h), 0) << h;
        EXPECT_EQ(PhaseY(-7.25f, 2.5f, -7.25f, h), h - 1) << h;
        // The tiny range of an all-zero phase spectrum.
        EXPECT_EQ(PhaseY(0.0f, 0.0f, -1e-30f, h), 0) << h;
        EXPECT_EQ(PhaseY(-1e-30f, 0.0f, -1e-30f, h), h - 1) << h;
    }
    // Irregular extremes whose difference is rounded in double precision.
    EXPECT_EQ(PhaseY(-1234.5677f, 3.1415927f, -1234.5677f, 600), 599);
}

// A row is (max - phase) / (max - min) * (h - 1). For example, phase 2.5 over 5 .. -5 at 601 rows
// gives 2.5 / 10 * 600 = 150.
TEST(PhaseY, MidRangeIsHalfwayDown)
{
    EXPECT_EQ(PhaseY(0.0f, 5.0f, -5.0f, 601), 300);
    EXPECT_EQ(PhaseY(2.5f, 5.0f, -5.0f, 601), 150);
}

// Phases above the maximum go to -kFarCoordinate. Phases below the minimum, NaN phases, and empty,
// inverted or NaN ranges all go to kFarCoordinate.
TEST(PhaseY, OutsideOrUndefinedGoesFarOutside)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(PhaseY(20.0f, 0.0f, -1e-30f, 600), -kFarCoordinate); // above the maximum
    EXPECT_EQ(PhaseY(-20.0f, 0.0f, -1e-30f, 600), kFarCoordinate); // below the minimum
    EXPECT_EQ(PhaseY(nan, 1.0f, -1.0f, 600), kFarCoordinate);
    EXPECT_EQ(PhaseY(0.0f, 1.0f, 1.0f, 600), kFarCoordinate);   // empty range
    EXPECT_EQ(PhaseY(0.0f, -1.0f, 1.0f, 600), kFarCoordinate);  // inverted range
    EXPECT_EQ(PhaseY(0.0f, nan, -1.0f, 600), kFarCoordinate);
}

// Heights below 2 have no second row, so even the minimum stays on row 0.
TEST(PhaseY, HeightZeroOrOneKeepsEverythingOnTheTopRow)
{
    EXPECT_EQ(PhaseY(-1.0f, 1.0f, -1.0f, 0), 0);
    EXPECT_EQ(PhaseY(-1.0f, 1.0f, -1.0f, 1), 0);
}

struct LabelCase {
    float fPhase;
    const char* text;
};

class PhaseLabelTest : public ::testing::TestWithParam<LabelCase> {};

// Unlike FormatFixed, PhaseLabel keeps the minus sign of a negative value that rounds to zero, as
// the -1e-30 case shows.
TEST_P(PhaseLabelTest, ThreeDecimalsWithAPoint)
{
    EXPECT_EQ(PhaseLabel(GetParam().fPhase), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, PhaseLabelTest,
                         ::testing::Values(LabelCase{0.0f, "0.000 радиан"}, LabelCase{-1e-30f, "-0.000 радиан"},
                                           LabelCase{3.1415927f, "3.142 радиан"},
                                           LabelCase{-1234.5677f, "-1234.568 радиан"},
                                           LabelCase{0.0625f, "0.062 радиан"}, // a tie rounds to even
                                           LabelCase{1e6f, "1000000.000 радиан"}));

// The comma locales are tried in turn. The label's decimal separator must not follow LC_NUMERIC.
TEST(PhaseLabel, KeepsThePointUnderACommaLocale)
{
    const char* chosen = nullptr;
    for (const char* name : {"ru_RU.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.utf8", "de_DE.utf8"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            chosen = name;
            break;
        }
    }
    if (!chosen)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    const std::string text = PhaseLabel(-2.5f);
    // The locale goes back to "C" before the check, so the remaining tests of the executable run
    // under it whatever the result.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(text, "-2.500 радиан") << chosen;
}

} // namespace
