// The fast curve against the full polyline, for polylines shaped like the plots' (many bins per
// column in fit mode, far coordinates, views scrolled into the middle in pixel mode) painted both
// ways with the curve's pen: a sparse curve paints exactly the same pixels; a dense one, drawn as its
// per-column envelope, paints in every column one unbroken run of rows that differs from the full
// polyline's run by at most one row at either end.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support_viewer.h"
#include "viewer/polyline_reduce.h"

namespace {

using namespace viewer_test;

QPen CurvePen()
{
    return QPen(QColor::fromRgb(kCurveColour), 0, Qt::SolidLine, Qt::SquareCap);
}

// The curve as Qt paints it: one polyline with the one-pixel square-capped pen, then the last
// bin's point.
QImage Paint(const QPoint* pPoints, int n, QPoint last, int w, int h, QImage::Format format = QImage::Format_RGB32)
{
    QImage image = BlankImage(w, h).convertToFormat(format);
    QPainter dc(&image);
    dc.setPen(CurvePen());
    if (n > 1)
        dc.drawPolyline(pPoints, n);
    dc.drawPoint(last);
    dc.end();
    return image;
}

// The curve as the plots paint it.
QImage PaintDense(const std::vector<QPoint>& points, int w, int h, QImage::Format format)
{
    QImage image = BlankImage(w, h).convertToFormat(format);
    std::vector<QPoint> work(points.size());
    QPainter dc(&image);
    dc.setPen(CurvePen());
    DrawDensePolyline(dc, points.data(), static_cast<int>(points.size()), work.data());
    dc.end();
    return image;
}

enum class Shape { Noise, RandomWalk, FarOutliers, Drops, Ripple, Mixed, DeepFloor };

struct Case {
    Shape shape;
    int nBins;  // H
    int w, h;   // image and fit-mode plot width, height
    bool bPixelMode;
    int nOffset; // pixel mode: scroll position
};

// Points like the plots': x from the horizontal mapping, y from the shape.
std::vector<QPoint> MakePoints(const Case& c, std::mt19937& rng)
{
    std::vector<QPoint> points(c.nBins);
    std::uniform_int_distribution<int> row(0, c.h - 1), step(-9, 9), pick(0, 39), tiny(-1, 1);
    int y = row(rng);
    for (int i = 0; i < c.nBins; ++i) {
        switch (c.shape) {
        case Shape::Noise: y = row(rng); break;
        case Shape::RandomWalk: y += step(rng); break;
        case Shape::FarOutliers: y = pick(rng) == 0 ? 1000002 : row(rng); break;
        case Shape::Drops: y = pick(rng) == 0 ? -1000000 : y + step(rng) / 3; break;
        case Shape::Ripple: y += tiny(rng); break; // single-row steps and repeated rows
        case Shape::DeepFloor: y = c.h / 2 + row(rng) * 3 / 4; break; // a noise floor reaching below the view
        case Shape::Mixed: y = pick(rng) < 20 ? y + tiny(rng) : std::clamp(y + 6 * step(rng), 0, c.h - 1); break;
        }
        const int x = c.bPixelMode ? i - c.nOffset : static_cast<int>(static_cast<long long>(i) * c.w / c.nBins);
        points[i] = QPoint(x, y);
    }
    return points;
}

// The rows [first, last] of column x painted in the curve colour; false when they are not one
// unbroken run (or there are none: first > last).
bool ColumnRun(const QImage& image, int x, int& first, int& last)
{
    first = image.height();
    last = -1;
    for (int y = 0; y < image.height(); ++y) {
        if ((image.pixel(x, y) & 0xffffff) != (kCurveColour & 0xffffff))
            continue;
        if (last >= 0 && y != last + 1)
            return false;
        first = std::min(first, y);
        last = y;
    }
    return true;
}

// Every column of `fast` holds one unbroken run of curve rows, as `full` does, and the two runs
// differ by at most one row at either end. Returns the number of columns that differ at all.
int ExpectEnvelopeBound(const QImage& fast, const QImage& full, const std::string& what)
{
    int nDiffer = 0;
    for (int x = 0; x < full.width(); ++x) {
        int f0, f1, e0, e1;
        EXPECT_TRUE(ColumnRun(full, x, f0, f1)) << what << ": the full curve has a gap in column " << x;
        EXPECT_TRUE(ColumnRun(fast, x, e0, e1)) << what << ": the envelope has a gap in column " << x;
        if (f1 < 0 || e1 < 0) {
            EXPECT_EQ(f1 < 0, e1 < 0) << what << ": column " << x << " painted in one picture only";
            continue;
        }
        EXPECT_LE(std::abs(f0 - e0), 1) << what << ": column " << x << " starts at row " << e0 << ", not " << f0;
        EXPECT_LE(std::abs(f1 - e1), 1) << what << ": column " << x << " ends at row " << e1 << ", not " << f1;
        if (f0 != e0 || f1 != e1)
            ++nDiffer;
        if (::testing::Test::HasFailure())
            return nDiffer;
    }
    return nDiffer;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    static const char* const kShapes[] = {"Noise", "RandomWalk", "FarOutliers", "Drops", "Ripple", "Mixed", "DeepFloor"};
    const Case& c = info.param;
    return std::string(kShapes[static_cast<int>(c.shape)]) + "_" + std::to_string(c.nBins) + "bins_" +
           std::to_string(c.w) + "x" + std::to_string(c.h) + (c.bPixelMode ? "_pixel" + std::to_string(c.nOffset) : "_fit");
}

class FastCurve : public ::testing::TestWithParam<Case> {};

TEST_P(FastCurve, CulledCurvePaintsTheSamePixels)
{
    const Case c = GetParam();
    std::mt19937 rng(c.nBins + c.w + static_cast<int>(c.shape));
    for (int round = 0; round < 4; ++round) {
        const std::vector<QPoint> full = MakePoints(c, rng);
        std::vector<QPoint> culled(full.size());
        const int n = CullPolyline(full.data(), c.nBins, -2, c.w + 1, culled.data());
        ASSERT_GT(n, 0);
        ASSERT_LE(n, c.nBins);
        ASSERT_TRUE(Paint(culled.data(), n, full.back(), c.w, c.h) == Paint(full.data(), c.nBins, full.back(), c.w, c.h))
            << "round " << round << ": " << n << " of " << c.nBins << " points kept";
    }
}

TEST_P(FastCurve, PaintsTheFullCurveOrItsEnvelopeWithinARowAtEachEnd)
{
    const Case c = GetParam();
    // Dense curves (at least four bins per column in view) are drawn as their envelope.
    const bool bDense = !c.bPixelMode && c.nBins >= 4 * c.w;
    std::mt19937 rng(c.nBins + c.w + static_cast<int>(c.shape));
    int nDiffer = 0;
    for (int round = 0; round < 4; ++round) {
        const std::vector<QPoint> full = MakePoints(c, rng);
        // The drawing path of the plots, on the formats of window back buffers.
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            const QImage fast = PaintDense(full, c.w, c.h, format);
            const QImage reference = Paint(full.data(), c.nBins, full.back(), c.w, c.h, format);
            if (bDense)
                nDiffer += ExpectEnvelopeBound(fast, reference, "round " + std::to_string(round));
            else
                ASSERT_TRUE(fast == reference) << "round " << round << ", format " << format;
            if (HasFailure())
                return;
        }
    }
    if (bDense)
        RecordProperty("columns_differing", nDiffer);
}

INSTANTIATE_TEST_SUITE_P(
    PlotShapes, FastCurve,
    ::testing::Values(Case{Shape::Noise, 32768, 1000, 600, false, 0}, Case{Shape::RandomWalk, 32768, 1000, 600, false, 0},
                      Case{Shape::FarOutliers, 32768, 1000, 600, false, 0}, Case{Shape::Drops, 32768, 1000, 600, false, 0},
                      Case{Shape::RandomWalk, 8192, 373, 200, false, 0}, Case{Shape::Noise, 2048, 150, 80, false, 0},
                      Case{Shape::RandomWalk, 32, 1000, 600, false, 0}, Case{Shape::RandomWalk, 32768, 1000, 600, true, 10000},
                      Case{Shape::Drops, 32768, 1000, 600, true, 31768}, Case{Shape::FarOutliers, 512, 1000, 600, true, 0},
                      Case{Shape::RandomWalk, 16384, 700, 300, true, 16000}, Case{Shape::Ripple, 32768, 1000, 600, false, 0},
                      Case{Shape::Ripple, 4096, 1000, 600, false, 0}, Case{Shape::Ripple, 32768, 1000, 600, true, 3000},
                      Case{Shape::Mixed, 32768, 1000, 600, false, 0}, Case{Shape::Mixed, 8192, 373, 200, false, 0},
                      Case{Shape::DeepFloor, 32768, 1000, 600, false, 0}, Case{Shape::DeepFloor, 8192, 373, 200, false, 0}),
    CaseName);

TEST(PolylineEnvelope, FitModeIsOneLinePerColumnThatCoversItsPoints)
{
    std::mt19937 rng(3);
    const Case c{Shape::Noise, 32768, 1000, 600, false, 0};
    const std::vector<QPoint> full = MakePoints(c, rng);
    std::vector<QPoint> lines(2 * c.w);
    const int n = PolylineEnvelope(full.data(), c.nBins, c.w, c.h, lines.data());
    ASSERT_EQ(n, c.w);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(lines[2 * i].x(), i);
        EXPECT_EQ(lines[2 * i + 1].x(), i);
    }
    for (const QPoint& p : full) {
        EXPECT_LE(lines[2 * p.x()].y(), p.y());
        EXPECT_GE(lines[2 * p.x() + 1].y(), p.y());
    }
}

TEST(PolylineEnvelope, SteepSegmentsLightTheirColumnsLikeAliasedLinesAndFarPointsAreClipped)
{
    // From (2, 0) to (4, 9): rows 0 .. 4 in column 2 (x = 2 + r * 2/9 below 3), 5 .. 8 in column 3,
    // the end point in column 4; then back up to (5, 1), and down to a point far below the device.
    const std::vector<QPoint> full{{2, 0}, {4, 9}, {5, 1}, {6, 1000000}};
    std::vector<QPoint> lines(14);
    const int n = PolylineEnvelope(full.data(), static_cast<int>(full.size()), 7, 20, lines.data());
    ASSERT_EQ(n, 4);
    EXPECT_EQ(lines[0], QPoint(2, 0));
    EXPECT_EQ(lines[1], QPoint(2, 4));
    EXPECT_EQ(lines[2], QPoint(3, 5));
    EXPECT_EQ(lines[3], QPoint(3, 8));
    EXPECT_EQ(lines[4], QPoint(4, 2)); // rows 9 .. 2 of the segment to (5, 1)
    EXPECT_EQ(lines[5], QPoint(4, 9));
    EXPECT_EQ(lines[6], QPoint(5, 1)); // down to the bottom edge; column 6 lies below the device
    EXPECT_EQ(lines[7], QPoint(5, 19));
}

TEST(CullPolyline, PointsOutsideTheColumnsAreLeftOutButTheSegmentsIntoThemStay)
{
    // Pixel mode scrolled to the middle: bins 0 .. 99 lie left of the view, 1100 .. 1999 right.
    std::vector<QPoint> full;
    for (int i = 0; i < 2000; ++i)
        full.emplace_back(i - 100, (i * 7) % 50);
    std::vector<QPoint> reduced(full.size());
    const int n = CullPolyline(full.data(), static_cast<int>(full.size()), 0, 999, reduced.data());
    ASSERT_EQ(n, 1002);
    EXPECT_EQ(reduced[0], full[99]);      // the last one left of the view
    EXPECT_EQ(reduced[n - 1], full[1100]); // the first one right of it
}

TEST(CullPolyline, AnUnorderedPolylineIsCopiedUnchanged)
{
    const std::vector<QPoint> full{{5, 1}, {5, 9}, {5, 2}, {5, 8}, {5, 3}, {5, 7}, {5, 4}, {5, 6}, {5, 5}, {5, 0}, {4, 3}};
    std::vector<QPoint> reduced(full.size());
    const int n = CullPolyline(full.data(), static_cast<int>(full.size()), -100, 100, reduced.data());
    ASSERT_EQ(n, static_cast<int>(full.size()));
    EXPECT_EQ(reduced, full);
}

} // namespace
