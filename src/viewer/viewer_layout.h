// Where a spectrum viewer puts its parts, as pure functions of the window's size, the scroll bar's
// height and the font: the client area above the scroll bar, the readout line at its top, the plot
// inside its axes, and the cursor's column over the plot. All in widget coordinates.
#pragma once

#include <QFontMetrics>
#include <QRect>
#include <QSize>

namespace viewer_layout {

// Length of an axis tick in pixels.
inline constexpr int kTickLength = 4;
// The readout's text stands this far in from either end of its strip.
inline constexpr int kReadoutIndent = 6;

struct ViewerLayout {
    QRect client;    // the whole window above the scroll bar
    QRect readout;   // the readout at the top of the client area: as many lines as the widest
                     // readout takes at this width (ReadoutLines)
    QRect plot;      // below the readout (half a line clear of it), right of the axis labels,
                     // above the frequency axis
    int nLeftMargin; // the width kept left of the plot for the level or phase labels
};

// The parts for a window of size window whose scroll bar is nScrollBarHeight high, with text in
// the font of fm. Every rectangle has a width and height of 0 or more, however small the window;
// the plot lies within the client area.
ViewerLayout LayOutViewer(QSize window, int nScrollBarHeight, const QFontMetrics& fm);

// The width the readout's text has in a readout strip nReadoutWidth pixels wide.
int ReadoutTextWidth(int nReadoutWidth);

// The cursor on bin k as a column one pixel wide over the plot's height, where the horizontal
// mapping of plot_geometry.h puts the bin; empty when k is not one of the nBins bins or its column
// lies outside the plot (pixel mode, scrolled away).
QRect CursorColumn(const QRect& plot, int k, int nBins, bool bPixelMode, int nScrollPos);

} // namespace viewer_layout
