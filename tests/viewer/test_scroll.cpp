// Horizontal scrolling: the codes, their positions in pixel mode, and the scroll bar's actions.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QScrollBar>

#include "support_viewer.h"
#include "viewer/scroll_codes.h"
#include "viewer/viewer_menu.h"

namespace {

using namespace scroll;

// No slider action maps to code 4, which the table below sends directly as a thumb position; code
// 8, from SliderNoAction, leaves the position as it was.
TEST(ScrollCodes, SliderActionsMapOntoTheCodes)
{
    EXPECT_EQ(CodeForSliderAction(QAbstractSlider::SliderSingleStepSub), 0);
    EXPECT_EQ(CodeForSliderAction(QAbstractSlider::SliderSingleStepAdd), 1);
    EXPECT_EQ(CodeForSliderAction(QAbstractSlider::SliderPageStepSub), 2);
    EXPECT_EQ(CodeForSliderAction(QAbstractSlider::SliderPageStepAdd), 3);
    EXPECT_EQ(CodeForSliderAction(QAbstractSlider::SliderMove), 5);
    EXPECT_EQ(CodeForSliderAction(QAbstractSlider::SliderToMinimum), 6);
    EXPECT_EQ(CodeForSliderAction(QAbstractSlider::SliderToMaximum), 7);
    EXPECT_EQ(CodeForSliderAction(QAbstractSlider::SliderNoAction), 8);
}

// One request against a viewer of size N: the range is H = N / 2 bins (65536 gives 32768), and a
// position is held at H - nWidth at most, so the last bin lands on the plot's right edge.
struct ScrollCase {
    const char* name;
    int N;
    int nWidth; // plot width w
    int nStart; // position before the request
    int nCode;
    // Only the thumb codes 4 and 5 read this; rows with codes 8 and 99 pass 999 to show it is
    // ignored.
    int nThumb;
    int nExpected;
};

void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class ScrollTable : public ::testing::TestWithParam<ScrollCase> {};

// In pixel mode on a viewer whose plot area is nWidth wide.
TEST_P(ScrollTable, NewPositionInPixelMode)
{
    const ScrollCase c = GetParam();
    viewer_test::ViewerFixture f(c.N);
    CWaveSpectrum& v = *f.viewer;
    // The width is checked before scrolling because the page step and the right end both come from
    // it.
    viewer_test::ResizePlotWidth(v, c.nWidth, 600);
    ASSERT_EQ(v.PlotRect().width(), c.nWidth);
    // Pixel mode goes on before setValue because in fit mode the bar's range is empty and would
    // hold the value at 0.
    v.OnCommand(viewer_menu::kPixelMode);
    v.HorizontalScrollBar()->setValue(c.nStart);
    ASSERT_EQ(v.ScrollPos(), c.nStart);

    v.OnHScroll(c.nCode, c.nThumb);
    EXPECT_EQ(v.ScrollPos(), c.nExpected);
    // The pure rule agrees, up to the bar holding 0 for a negative result.
    const int p = NewPosition(c.nCode, c.nStart, c.nThumb, c.N / 2, c.nWidth);
    EXPECT_EQ(p < 0 ? 0 : p, c.nExpected);
}

// A page is half the width rounded down: 801 gives 400, so from 1000 a page left ends at 600, and
// from 150 it would be -250, held at 0.
INSTANTIATE_TEST_SUITE_P(
    Codes, ScrollTable,
    ::testing::Values(
        ScrollCase{"LineLeft", 65536, 1000, 10, 0, 0, 9},
        ScrollCase{"LineLeftAtZero", 65536, 1000, 0, 0, 0, 0},
        ScrollCase{"LineRight", 65536, 1000, 10, 1, 0, 11},
        ScrollCase{"PageRightHalfOf801", 65536, 801, 0, 3, 0, 400},
        ScrollCase{"PageLeftHalfOf801", 65536, 801, 1000, 2, 0, 600},
        ScrollCase{"PageLeftPastZero", 65536, 801, 150, 2, 0, 0},
        ScrollCase{"PageRightPastTheEnd", 65536, 1000, 31700, 3, 0, 31768},
        ScrollCase{"ThumbPosition", 65536, 1000, 0, 4, 12345, 12345},
        ScrollCase{"ThumbTrack", 65536, 1000, 7, 5, 300, 300},
        ScrollCase{"ThumbBeyondH", 65536, 1000, 0, 5, 40000, 31768},
        ScrollCase{"ThumbWithinHButPastTheEnd", 65536, 1000, 0, 4, 32000, 31768},
        ScrollCase{"Left", 65536, 1000, 5000, 6, 0, 0},
        ScrollCase{"RightEndShowsTheLastBin", 65536, 1000, 0, 7, 0, 32768 - 1000},
        ScrollCase{"RightEndNarrow", 4096, 300, 0, 7, 0, 2048 - 300},
        ScrollCase{"EndScroll", 65536, 1000, 123, 8, 999, 123},
        ScrollCase{"UnknownCode", 65536, 1000, 123, 99, 999, 123},
        ScrollCase{"NegativeThumbClampsToZero", 65536, 1000, 50, 5, -20, 0},
        // H smaller than the width: every action ends at 0.
        ScrollCase{"SmallNLineRight", 64, 1000, 0, 1, 0, 0},
        ScrollCase{"SmallNPageRight", 64, 1000, 0, 3, 0, 0},
        ScrollCase{"SmallNThumb", 64, 1000, 0, 5, 20, 0},
        ScrollCase{"SmallNRight", 64, 1000, 0, 7, 0, 0},
        ScrollCase{"SmallNEndScroll", 64, 1000, 0, 8, 0, 0}));

// NewPosition does not stop at 0: with H = 32 and width 1000, both the right end and a line right
// give -968, and only when H equals the width is the end 0.
TEST(ScrollRule, NegativeResultWhenTheAreaIsWiderThanH)
{
    EXPECT_EQ(NewPosition(kRight, 0, 0, 32, 1000), 32 - 1000);
    EXPECT_EQ(NewPosition(kLineRight, 0, 0, 32, 1000), 32 - 1000);
    EXPECT_EQ(NewPosition(kRight, 0, 0, 32768, 32768), 0);
}

// Each test starts with size 65536 (H = 32768) and a plot 1000 wide, so a page is 500 and the
// right end is 31768.
class ScrollViewer : public ::testing::Test {
protected:
    ScrollViewer() : f(65536) { viewer_test::ResizePlotWidth(*f.viewer, 1000, 600); }
    CWaveSpectrum& v() { return *f.viewer; }
    QScrollBar& bar() { return *f.viewer->HorizontalScrollBar(); }
    viewer_test::ViewerFixture f;
};

TEST_F(ScrollViewer, BarActionsRunTheirCodes)
{
    v().OnCommand(viewer_menu::kPixelMode);
    bar().triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(v().ScrollPos(), 500);
    bar().triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(v().ScrollPos(), 501);
    bar().triggerAction(QAbstractSlider::SliderSingleStepSub);
    bar().triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(v().ScrollPos(), 499);
    bar().triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(v().ScrollPos(), 0);
    bar().triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(v().ScrollPos(), 31768); // not the bar's maximum H
    bar().triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(v().ScrollPos(), 0);
    // The viewer both holds the dragged position at the right end and writes it back to the bar.
    bar().setSliderPosition(32500); // dragging the thumb
    EXPECT_EQ(v().ScrollPos(), 31768);
    EXPECT_EQ(bar().sliderPosition(), 31768);
}

TEST_F(ScrollViewer, FitModeScrollingChangesNothing)
{
    v().OnCommand(viewer_menu::kPixelMode);
    v().OnHScroll(kThumbTrack, 100);
    v().OnCommand(viewer_menu::kPixelMode); // back to fit mode; the bar keeps 0..H and 100
    ASSERT_FALSE(v().bPixelMode);
    // Codes 0 to 8 with a thumb of 5000 all leave fit mode's position at 100.
    for (int code = 0; code <= 8; ++code) {
        v().OnHScroll(code, 5000);
        EXPECT_EQ(v().ScrollPos(), 100) << code;
    }
    bar().triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar().triggerAction(QAbstractSlider::SliderToMaximum);
    bar().setSliderPosition(3000);
    EXPECT_EQ(v().ScrollPos(), 100);
    EXPECT_EQ(bar().sliderPosition(), 100);
}

TEST_F(ScrollViewer, FitModeBeforePixelModeHasAnEmptyRange)
{
    // With pixel mode never on, the bar's maximum is 0, so neither the bar's page step nor the
    // right-end code moves off 0.
    bar().triggerAction(QAbstractSlider::SliderPageStepAdd);
    v().OnHScroll(kRight, 0);
    EXPECT_EQ(bar().maximum(), 0);
    EXPECT_EQ(v().ScrollPos(), 0);
}

TEST_F(ScrollViewer, NewNKeepsTheOldRangeAndTheNextScrollClampsToTheNewEnd)
{
    v().OnCommand(viewer_menu::kPixelMode);
    v().OnHScroll(kThumbTrack, 20000);
    ASSERT_EQ(v().ScrollPos(), 20000);

    // A new size alone does not reset the bar: its maximum stays 32768 and the old position stands
    // until the next scroll, which clamps to 512 - 300 = 212 even for a line right.
    f.fft.nSize = 1024; // H = 512
    viewer_test::ResizePlotWidth(v(), 300, 600);
    EXPECT_EQ(bar().maximum(), 32768);
    EXPECT_EQ(v().ScrollPos(), 20000);
    v().OnHScroll(kLineRight, 0);
    EXPECT_EQ(v().ScrollPos(), 512 - 300);

    f.fft.nSize = 256; // H = 128, narrower than the area
    // A line left from 212 is held at the new end, 128 - 300 = -172, which the bar then holds at
    // 0.
    v().OnHScroll(kLineLeft, 0);
    EXPECT_EQ(v().ScrollPos(), 0);
    EXPECT_EQ(bar().maximum(), 32768);
}

TEST_F(ScrollViewer, TheOldSmallerRangeBoundsThePositionUntilPixelModeIsTurnedOnAgain)
{
    // The range is taken when pixel mode turns on: size 64 gives a maximum of 32. After the size
    // grows, the bar still stops a thumb of 20000 at 32, until pixel mode is turned off and on
    // again to take the new range.
    f.fft.nSize = 64;
    v().OnCommand(viewer_menu::kPixelMode);
    ASSERT_EQ(bar().maximum(), 32);
    f.fft.nSize = 65536;
    v().OnHScroll(kThumbTrack, 20000);
    EXPECT_EQ(v().ScrollPos(), 32);
    v().OnCommand(viewer_menu::kPixelMode);
    v().OnCommand(viewer_menu::kPixelMode);
    EXPECT_EQ(bar().maximum(), 32768);
    v().OnHScroll(kThumbTrack, 20000);
    EXPECT_EQ(v().ScrollPos(), 20000);
}

} // namespace
