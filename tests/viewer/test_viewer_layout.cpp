// The viewer's layout without a window: the client area, readout line and plot for window sizes
// down to nothing, and the cursor's column over the plot in both display modes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QStringList>

#include <vector>

#include "support_viewer.h"
#include "viewer/plot_axes.h"
#include "viewer/plot_geometry.h"
#include "viewer/viewer_readout.h"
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

// The widest readout in a window of each width: one line where it fits, more where it does not,
// every line within the strip and the strip high enough for all of them.
TEST(Layout, TheReadoutTakesASecondLineWhereItDoesNotFit)
{
    const QFontMetrics fm(QApplication::font());
    const QString widest = WidestReadoutText();
    ASSERT_GT(fm.horizontalAdvance(widest), 500);
    for (int w : {4000, 1000, 500, 350}) {
        const ViewerLayout l = LayOutViewer(QSize(w, 600), 15, fm);
        const QStringList lines = ReadoutLines(widest, fm, ReadoutTextWidth(w));
        if (fm.horizontalAdvance(widest) <= ReadoutTextWidth(w)) {
            EXPECT_EQ(lines.size(), 1) << w;
        } else {
            EXPECT_GE(lines.size(), 2) << w;
        }
        for (const QString& line : lines)
            EXPECT_LE(fm.horizontalAdvance(line), ReadoutTextWidth(w)) << w << ": " << line.toStdString();
        EXPECT_GE(l.readout.height(), static_cast<int>(lines.size()) * fm.height()) << w;
        EXPECT_GT(l.plot.top(), l.readout.bottom()) << w;
        // Nothing is lost in the breaking: the same words in the same order.
        EXPECT_EQ(lines.join(QLatin1Char(' ')).simplified(), widest.simplified()) << w;
    }
    EXPECT_EQ(LayOutViewer(QSize(4000, 600), 15, fm).readout.height(), fm.height() + 6);
}

// The phase labels of the tiny ranges a silent window gives fit the room left of the plot.
TEST(Layout, PhaseLabelsOfTinyRangesFitLeftOfThePlot)
{
    const QFontMetrics fm(QApplication::font());
    const ViewerLayout l = LayOutViewer(QSize(1000, 600), 15, fm);
    const int room = l.nLeftMargin - kTickLength - 3;
    for (float fMin : {-1e-6f, -2.4e-7f, -3e-8f, -1e-3f, -12345.0f}) {
        const std::vector<plot::Tick> ticks = plot::PhaseTicks(0.0f, fMin, l.plot.height(), 2 * fm.height());
        ASSERT_FALSE(ticks.empty()) << fMin;
        for (const plot::Tick& t : ticks)
            EXPECT_LE(fm.horizontalAdvance(QString::fromStdString(t.number) + QStringLiteral(" рад")), room)
                << t.number;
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
