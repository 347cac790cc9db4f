// The reduced curve paints exactly the pixels of the full one: polylines shaped like the plots'
// (many bins per column in fit mode, far coordinates, views scrolled into the middle in pixel mode)
// painted both ways with the curve's pen and compared pixel by pixel.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <random>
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

class ReducedCurve : public ::testing::TestWithParam<Case> {};

TEST_P(ReducedCurve, PaintsTheSamePixelsAsTheFullCurve)
{
    const Case c = GetParam();
    std::mt19937 rng(c.nBins + c.w + static_cast<int>(c.shape));
    for (int round = 0; round < 6; ++round) {
        const std::vector<QPoint> full = MakePoints(c, rng);
        std::vector<QPoint> reduced(full.size());
        const int n = ReducePolyline(full.data(), c.nBins, -2, c.w + 1, QRect(0, 0, c.w, c.h), reduced.data());
        ASSERT_GT(n, 0);
        ASSERT_LE(n, c.nBins);
        const QImage a = Paint(full.data(), c.nBins, full.back(), c.w, c.h);
        const QImage b = Paint(reduced.data(), n, full.back(), c.w, c.h);
        ASSERT_TRUE(a == b) << "round " << round << ": " << n << " of " << c.nBins << " points kept";
        // The drawing path of the plots, on the formats of window back buffers.
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            ASSERT_TRUE(PaintDense(full, c.w, c.h, format) == Paint(full.data(), c.nBins, full.back(), c.w, c.h, format))
                << "round " << round << ", format " << format;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    PlotShapes, ReducedCurve,
    ::testing::Values(Case{Shape::Noise, 32768, 1000, 600, false, 0}, Case{Shape::RandomWalk, 32768, 1000, 600, false, 0},
                      Case{Shape::FarOutliers, 32768, 1000, 600, false, 0}, Case{Shape::Drops, 32768, 1000, 600, false, 0},
                      Case{Shape::RandomWalk, 8192, 373, 200, false, 0}, Case{Shape::Noise, 2048, 150, 80, false, 0},
                      Case{Shape::RandomWalk, 32, 1000, 600, false, 0}, Case{Shape::RandomWalk, 32768, 1000, 600, true, 10000},
                      Case{Shape::Drops, 32768, 1000, 600, true, 31768}, Case{Shape::FarOutliers, 512, 1000, 600, true, 0},
                      Case{Shape::RandomWalk, 16384, 700, 300, true, 16000}, Case{Shape::Ripple, 32768, 1000, 600, false, 0},
                      Case{Shape::Ripple, 4096, 1000, 600, false, 0}, Case{Shape::Ripple, 32768, 1000, 600, true, 3000},
                      Case{Shape::Mixed, 32768, 1000, 600, false, 0}, Case{Shape::Mixed, 8192, 373, 200, false, 0},
                      Case{Shape::DeepFloor, 32768, 1000, 600, false, 0}, Case{Shape::DeepFloor, 8192, 373, 200, false, 0}));

TEST(ReducePolyline, FitModeKeepsAFewPointsPerColumn)
{
    std::mt19937 rng(3);
    const Case c{Shape::Noise, 32768, 1000, 600, false, 0};
    const std::vector<QPoint> full = MakePoints(c, rng);
    std::vector<QPoint> reduced(full.size());
    const int n = ReducePolyline(full.data(), c.nBins, -2, c.w + 1, QRect(0, 0, c.w, c.h), reduced.data());
    EXPECT_LE(n, 12 * c.w); // about 33 bins per column before
    EXPECT_EQ(reduced[0], full[0]);
    EXPECT_EQ(reduced[n - 1], full.back());
}

TEST(ReducePolyline, PointsOutsideTheColumnsAreLeftOutButTheSegmentsIntoThemStay)
{
    // Pixel mode scrolled to the middle: bins 0 .. 99 lie left of the view, 1100 .. 1999 right.
    std::vector<QPoint> full;
    for (int i = 0; i < 2000; ++i)
        full.emplace_back(i - 100, (i * 7) % 50);
    std::vector<QPoint> reduced(full.size());
    const int n = ReducePolyline(full.data(), static_cast<int>(full.size()), 0, 999, QRect(0, 0, 1000, 50), reduced.data());
    ASSERT_EQ(n, 1002);
    EXPECT_EQ(reduced[0], full[99]);      // the last one left of the view
    EXPECT_EQ(reduced[n - 1], full[1100]); // the first one right of it
}

TEST(ReducePolyline, AnUnorderedPolylineIsCopiedUnchanged)
{
    const std::vector<QPoint> full{{5, 1}, {5, 9}, {5, 2}, {5, 8}, {5, 3}, {5, 7}, {5, 4}, {5, 6}, {5, 5}, {5, 0}, {4, 3}};
    std::vector<QPoint> reduced(full.size());
    const int n = ReducePolyline(full.data(), static_cast<int>(full.size()), -100, 100, QRect(-100, 0, 200, 10), reduced.data());
    ASSERT_EQ(n, static_cast<int>(full.size()));
    EXPECT_EQ(reduced, full);
}

} // namespace
