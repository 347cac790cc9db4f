// The viewer's layout without a window: the client area, readout line and plot for window sizes
// down to nothing, and the cursor's column over the plot in both display modes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

#include "support_viewer.h"
#include "viewer/plot_geometry.h"
#include "viewer/viewer_layout.h"

namespace {

using namespace viewer_layout;

TEST(Layout, EveryPartStaysWithinTheClientAreaHoweverSmallTheWindow)
{
    const QFontMetrics fm(QApplication::font());
    const int line = fm.height();
    const int margin = LayOutViewer(QSize(1000, 600), 15, fm).nLeftMargin;
    ASSERT_GT(margin, kTickLength);
    struct Case {
        int w, h, nBar;
    };
    for (const Case& c : {Case{1000, 600, 15}, Case{1000, 600, 0}, Case{margin + 1, 600, 15}, Case{margin - 1, 600, 15},
                          Case{300, 15 + 2 * line, 15}, Case{300, 15 + line, 15}, Case{300, 10, 15},
                          Case{1, 1, 15}, Case{0, 0, 15}}) {
        const ViewerLayout l = LayOutViewer(QSize(c.w, c.h), c.nBar, fm);
        const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h);
        // The client area is the window above the bar.
        EXPECT_EQ(l.client, QRect(0, 0, c.w, std::max(0, c.h - c.nBar))) << name;
        for (const QRect& r : {l.readout, l.plot}) {
            EXPECT_GE(r.width(), 0) << name;
            EXPECT_GE(r.height(), 0) << name;
            EXPECT_GE(r.left(), 0) << name;
            EXPECT_GE(r.top(), 0) << name;
            EXPECT_LE(r.left() + r.width(), l.client.width()) << name;
            EXPECT_LE(r.top() + r.height(), l.client.height()) << name;
        }
        // The readout line across the top, the plot right of the labels and below the readout.
        EXPECT_EQ(l.readout.topLeft(), QPoint(0, 0)) << name;
        EXPECT_EQ(l.readout.width(), l.client.width()) << name;
        EXPECT_EQ(l.plot.left(), std::min(margin, c.w)) << name;
        EXPECT_EQ(l.nLeftMargin, margin) << name;
        if (!l.plot.isEmpty()) {
            EXPECT_GT(l.plot.top(), l.readout.bottom()) << name;
            EXPECT_EQ(l.plot.right(), l.client.right()) << name;
            // Room below it for the ticks and one line of frequency labels.
            EXPECT_GE(l.client.bottom() - l.plot.bottom(), kTickLength + line) << name;
        }
    }
}

TEST(Layout, CursorColumnStandsOnItsBinOnlyWhereThePlotShowsIt)
{
    const QRect plot(50, 20, 1000, 300);
    struct Case {
        int k, nBins;
        bool bPixelMode;
        int nScroll;
        int x; // widget column, -1: no column
    };
    // Fit mode, H = 32: bin k at floor(k * 1000 / 32). Pixel mode scrolled to 100: bin k at k - 100.
    for (const Case& c : {Case{0, 32, false, 0, 50}, Case{1, 32, false, 0, 81}, Case{31, 32, false, 0, 1018},
                          Case{32, 32, false, 0, -1}, Case{-1, 32, false, 0, -1}, Case{5, 0, false, 0, -1},
                          Case{100, 32768, true, 100, 50}, Case{99, 32768, true, 100, -1},
                          Case{1099, 32768, true, 100, 1049}, Case{1100, 32768, true, 100, -1},
                          Case{31, 32, true, 0, 81}, Case{32, 32, true, 0, -1}}) {
        const QRect column = CursorColumn(plot, c.k, c.nBins, c.bPixelMode, c.nScroll);
        if (c.x < 0) {
            EXPECT_TRUE(column.isEmpty()) << c.k << (c.bPixelMode ? " pixel" : " fit");
        } else {
            EXPECT_EQ(column, QRect(c.x, 20, 1, 300)) << c.k << (c.bPixelMode ? " pixel" : " fit");
        }
    }
}

} // namespace
