// The picture of a spectrum viewer's client area, drawn with a QPainter from plain inputs: the
// plot inside its axes (frequencies below; levels of the grid lines, or round phases, on the
// left; the placeholder when no file is shown), the cursor column and the readout line. The
// window keeps the first in a cache and draws the other two over it; the picture exports draw
// all three afresh.
#pragma once

#include <QFont>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>

#include "viewer/spectrum_plots.h"
#include "viewer/viewer_layout.h"

class QPainter;

// Everything the picture is drawn from.
struct ViewerPicture {
    viewer_layout::ViewerLayout layout;
    PlotInput plot;             // the spectrum and display settings as the plots take them
    bool bAmplitudeMode = true; // which plot, and which labels on the left
    bool bPlaceholder = false;  // no file is shown: placeholder in the plot
    QString placeholder;        // what the plot says then; empty: "Имя файла не задано"
    int N = 0;                  // the transform length, for the frequency axis
    uint32_t nRate = 0;         // the file's sample rate; 0: no frequency or phase labels
    QRect cursorColumn;         // empty: no cursor
    QString readout;            // the readout line's text
    QFont font;
    QPalette palette;           // the margins (Window) and the axes and readout (WindowText)
    QPoint* pDrawPoints = nullptr; // room for plot.nBins points; null: no curve
};

// The plot inside its axes over the whole client area: the plot of the mode shown, then the
// margins around it (which cover the curve where it runs beyond the plot), the placeholder and
// the axes.
void DrawPlotAndAxes(QPainter& dc, const ViewerPicture& picture);
// The cursor: its column filled white (nothing for an empty column).
void DrawCursor(QPainter& dc, const QRect& column);
// The readout line on the window's background.
void DrawReadout(QPainter& dc, const ViewerPicture& picture);
// All of it, as the window shows it.
void DrawViewerPicture(QPainter& dc, const ViewerPicture& picture);
