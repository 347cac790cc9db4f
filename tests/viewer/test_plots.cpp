// The plots rendered into images: grid rows, where bins land, the phase curve's extent and its
// labels, and points without a finite place.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <limits>

#include "support_viewer.h"
#include "viewer/plot_geometry.h"
#include "viewer/viewer_menu.h"

namespace {

using namespace viewer_test;

// Grid only (no spectrum array): the rows of the black lines in one column.
std::vector<int> GridRows(int nRangeDB, int w, int h, bool bPixelMode, int nBins, int column)
{
    QImage image = BlankImage(w, h);
    QPainter dc(&image);
    PlotInput in;
    in.nBins = nBins;
    in.nRangeDB = nRangeDB;
    in.bPixelMode = bPixelMode;
    DrawAmplitudePlot(dc, QRect(0, 0, w, h), in, nullptr);
    dc.end();
    return RowsWithColour(image, column, kGridColour);
}

TEST(AmplitudePlot, GridRowsFor60And120DB)
{
    EXPECT_EQ(GridRows(60, 1000, 600, false, 32768, 500), (std::vector<int>{2, 102, 202, 302, 402, 502}));
    EXPECT_EQ(GridRows(120, 1000, 600, false, 32768, 500),
              (std::vector<int>{2, 52, 102, 152, 202, 252, 302, 352, 402, 452, 502, 552}));
    EXPECT_EQ(GridRows(100, 1000, 600, false, 32768, 999).size(), 10u); // across the whole width
}

TEST(AmplitudePlot, BackgroundEverywhereElse)
{
    QImage image = BlankImage(200, 100);
    QPainter dc(&image);
    PlotInput in;
    in.nBins = 32768;
    DrawAmplitudePlot(dc, QRect(0, 0, 200, 100), in, nullptr);
    dc.end();
    EXPECT_EQ(image.pixel(100, 50), kAmplitudeBackground);
    EXPECT_EQ(image.pixel(0, 99), kAmplitudeBackground);
    EXPECT_EQ(image.pixel(199, 1), kAmplitudeBackground);
}

TEST(AmplitudePlot, PixelModeGridStopsAtH)
{
    // N = 64 in pixel mode: lines drawn to x = H = 32, the curve's last bin at x = 31.
    EXPECT_EQ(GridRows(100, 1000, 600, true, 32, 31).size(), 10u);
    EXPECT_TRUE(GridRows(100, 1000, 600, true, 32, 33).empty());
}

TEST(AmplitudePlot, FlatSpectrumLiesOnRowTwoAcrossTheWidth)
{
    ViewerFixture f(64);
    FillFlat(*f.viewer, 32, 500.0f);
    const QImage image = RenderViewer(*f.viewer, 1000, 600);
    const std::vector<int> cols = CurveColumns(image, 2);
    ASSERT_FALSE(cols.empty());
    EXPECT_EQ(cols.front(), 0);
    EXPECT_EQ(cols.back(), 968); // bin 31
    EXPECT_EQ(cols.size(), 969u);
    EXPECT_TRUE(CurveColumns(image, 3).empty());
    EXPECT_TRUE(CurveColumns(image, 1).empty());
}

// A spectrum 40 dB below its largest bin everywhere except one peak bin.
void Peak(CWaveSpectrum& v, int nBins, int nPeak)
{
    FillFlat(v, nBins, 10.0f);
    v.Wave.Spectrum[nPeak].fAmplitude = 1000.0f;
    v.Wave.fMaxAmplitude = 1000.0f;
}

struct PeakCase {
    int N;
    bool bPixelMode;
    int nScroll;
    int nPeak;
    int x; // where the peak must be, on row 2
};

class PeakPosition : public ::testing::TestWithParam<PeakCase> {};

TEST_P(PeakPosition, LargestBinIsTheOnlyCurvePixelOnRowTwo)
{
    const PeakCase c = GetParam();
    ViewerFixture f(c.N);
    CWaveSpectrum& v = *f.viewer;
    v.resize(1000, 600);
    if (c.bPixelMode) {
        v.OnCommand(viewer_menu::kPixelMode);
        v.OnHScroll(5, c.nScroll);
        ASSERT_EQ(v.ScrollPos(), c.nScroll);
    }
    Peak(v, c.N / 2, c.nPeak);
    const QImage image = RenderViewer(v, 1000, 600);
    EXPECT_EQ(CurveColumns(image, 2), std::vector<int>{c.x});
    for (int y = 0; y < 2; ++y)
        EXPECT_TRUE(CurveColumns(image, y).empty()) << y;
    // The other bins lie 40 dB lower: 40/100 of 600 rows below row 2.
    EXPECT_FALSE(CurveColumns(image, 242).empty());
    EXPECT_TRUE(CurveColumns(image, 243).empty());
}

INSTANTIATE_TEST_SUITE_P(FitAndPixel, PeakPosition,
                         ::testing::Values(PeakCase{64, false, 0, 1, 31}, PeakCase{64, false, 0, 31, 968},
                                           PeakCase{64, false, 0, 16, 500}, PeakCase{65536, true, 100, 100, 0},
                                           PeakCase{65536, true, 100, 101, 1},
                                           PeakCase{65536, true, 100, 1099, 999},
                                           PeakCase{65536, false, 0, 32767, 999}));

TEST(AmplitudePlot, BinLeftOfThePixelViewIsNotDrawn)
{
    ViewerFixture f(65536);
    CWaveSpectrum& v = *f.viewer;
    v.resize(1000, 600);
    v.OnCommand(viewer_menu::kPixelMode);
    v.OnHScroll(5, 100);
    Peak(v, 32768, 99); // at x = -1
    const QImage image = RenderViewer(v, 1000, 600);
    EXPECT_TRUE(CurveColumns(image, 2).empty());
    EXPECT_EQ(f.viewer->pDrawPoints[99], QPoint(-1, 2));
    EXPECT_TRUE(IsCurve(image, 0, 242)); // bin 100 at x = 0, 40 dB down
}

TEST(AmplitudePlot, HeightZeroPutsEverythingOnRowTwoWithoutACrash)
{
    ViewerFixture f(65536);
    CWaveSpectrum& v = *f.viewer;
    for (int i = 0; i < 32768; ++i)
        v.Wave.Spectrum[i].fAmplitude = 1.0f + i;
    v.Wave.Spectrum[7].fAmplitude = 0.0f;
    v.Wave.fMaxAmplitude = 32768.0f;
    QImage image = BlankImage(1000, 10);
    QPainter dc(&image);
    v.DrawAmplitude(dc, QRect(0, 0, 1000, 0));
    dc.end();
    for (int i = 0; i < 32768; ++i) {
        if (i == 7)
            continue;
        ASSERT_EQ(v.pDrawPoints[i].y(), 2) << i;
    }
    EXPECT_EQ(v.pDrawPoints[7].y(), plot::kFarCoordinate + 2);
}

TEST(AmplitudePlot, BinsWithoutAFiniteLevelDoNotBreakTheCurve)
{
    ViewerFixture f(64);
    CWaveSpectrum& v = *f.viewer;
    FillFlat(v, 32, 1000.0f);
    v.Wave.Spectrum[10].fAmplitude = 0.0f;
    v.Wave.Spectrum[20].fAmplitude = std::numeric_limits<float>::quiet_NaN();
    const QImage image = RenderViewer(v, 1000, 600);
    // Bins 0..9 (x 0..281), 11..19 (x 343..593) and 21..31 (x 656..968) stay on row 2.
    const std::vector<int> cols = CurveColumns(image, 2);
    for (int x : {0, 140, 281, 343, 500, 593, 656, 800, 968})
        EXPECT_TRUE(std::binary_search(cols.begin(), cols.end(), x)) << x;
    EXPECT_FALSE(std::binary_search(cols.begin(), cols.end(), 312)); // bin 10 is not on row 2
    EXPECT_EQ(v.pDrawPoints[10], QPoint(312, plot::kFarCoordinate + 2));
    EXPECT_EQ(v.pDrawPoints[20], QPoint(625, plot::kFarCoordinate + 2));
    // The segments down to them cross the whole plot.
    EXPECT_FALSE(CurveColumns(image, 599).empty());
}

TEST(AmplitudePlot, MissingPointBufferDrawsTheGridButNoCurve)
{
    ViewerFixture f(64);
    FillFlat(*f.viewer, 32, 1.0f);
    delete[] f.viewer->pDrawPoints;
    f.viewer->pDrawPoints = nullptr;
    const QImage image = RenderViewer(*f.viewer, 300, 200);
    EXPECT_EQ(RowsWithColour(image, 100, kGridColour).size(), 10u);
    EXPECT_TRUE(CurveColumns(image, 2).empty());
}

// Phase plot of N = 64: phase 0 at bin 0 falling linearly to -10 at bin 16, then rising again.
class PhasePlot : public ::testing::Test {
protected:
    PhasePlot() : f(64)
    {
        CWaveSpectrum& v = *f.viewer;
        v.bAmplitudeMode = false;
        for (int i = 0; i < 32; ++i)
            v.Wave.Spectrum[i] = SpectrumBin{1.0f, -10.0f * (1.0f - std::abs(i - 16) / 16.0f)};
        v.Wave.fMaxPhase = 0.0f;
        v.Wave.fMinPhase = -10.0f;
    }
    ViewerFixture f;
};

TEST_F(PhasePlot, CurveSpansFromTheTopRowToTheBottomRow)
{
    const QImage image = RenderViewer(*f.viewer, 1000, 600);
    EXPECT_TRUE(IsCurve(image, 0, 0));     // maximum, bin 0
    EXPECT_TRUE(IsCurve(image, 500, 599)); // minimum, bin 16
    EXPECT_FALSE(IsCurve(image, 500, 300));
    // The background of the plot.
    EXPECT_EQ(image.pixel(600, 20), kPhaseBackground);
    EXPECT_EQ(image.pixel(100, 500), kPhaseBackground);
}

// Whether the rectangle holds text-coloured pixels.
bool HasText(const QImage& image, const QRect& r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (IsYellowish(image.pixel(x, y)))
                return true;
    return false;
}

TEST_F(PhasePlot, LabelsStandAtTheRightCornersOnBackgroundCells)
{
    const QImage image = RenderViewer(*f.viewer, 1000, 600);
    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter dc(&probe);
    const QFontMetrics fm = dc.fontMetrics();
    const int wTop = fm.horizontalAdvance(QString::fromUtf8("0.000 радиан"));
    const int wBottom = fm.horizontalAdvance(QString::fromUtf8("-10.000 радиан"));
    ASSERT_GT(wTop, 0);
    // The labels end at the right edge, in the first and last rows of text height.
    EXPECT_TRUE(HasText(image, QRect(1000 - wTop, 0, wTop, fm.height())));
    EXPECT_TRUE(HasText(image, QRect(1000 - wBottom, 600 - fm.height(), wBottom, fm.height())));
    // Left of the labels: no text.
    EXPECT_FALSE(HasText(image, QRect(1000 - wBottom - 60, 600 - fm.height(), 50, fm.height())));
}

TEST_F(PhasePlot, AllZeroPhasesLieOnTheTopRow)
{
    CWaveSpectrum& v = *f.viewer;
    for (int i = 0; i < 32; ++i)
        v.Wave.Spectrum[i].fPhase = 0.0f;
    v.Wave.fMaxPhase = 0.0f;
    v.Wave.fMinPhase = -1e-30f;
    const QImage image = RenderViewer(v, 1000, 600);
    EXPECT_TRUE(IsCurve(image, 0, 0));
    EXPECT_TRUE(IsCurve(image, 500, 0));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(v.pDrawPoints[i].y(), 0) << i;
}

TEST_F(PhasePlot, PixelModeMapsBinsOnePerPixel)
{
    CWaveSpectrum& v = *f.viewer;
    v.OnCommand(viewer_menu::kPixelMode);
    const QImage image = RenderViewer(v, 1000, 600);
    EXPECT_TRUE(IsCurve(image, 16, 599));
    EXPECT_EQ(v.pDrawPoints[31].x(), 31);
}

TEST(Viewer, PaintsBeforeAnyAnalysis)
{
    // The initial spectrum: every amplitude equals the reference, every phase 0.
    ViewerFixture f(65536);
    QImage image = RenderViewer(*f.viewer, 1000, 600);
    EXPECT_EQ(CurveColumns(image, 2).size(), 1000u);
    f.viewer->bAmplitudeMode = false;
    image = RenderViewer(*f.viewer, 1000, 600);
    EXPECT_FALSE(CurveColumns(image, 0).empty());
}

} // namespace
