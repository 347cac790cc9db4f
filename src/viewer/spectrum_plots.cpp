#include "viewer/spectrum_plots.h"

#include <algorithm>

#include <QColor>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QString>

#include "viewer/plot_geometry.h"
#include "viewer/polyline_reduce.h"
#include "viewer/viewer_readout.h"

namespace {

// Pens are made once: a paint copies them by reference count and allocates nothing.
const QPen& CurvePen()
{
    // Cosmetic one-pixel pen; the square cap draws the last point of the polyline too.
    static const QPen pen(QColor::fromRgb(kCurveColour), 0, Qt::SolidLine, Qt::SquareCap);
    return pen;
}

const QPen& GridPen()
{
    // The flat cap leaves out the end point, so a line to x = P covers x = 0 .. P-1.
    static const QPen pen(QColor::fromRgb(kGridColour), 0, Qt::SolidLine, Qt::FlatCap);
    return pen;
}

int ClampedBins(const PlotInput& in)
{
    if (in.nBins < 0)
        return 0;
    return in.nBins > kSpectrumBins ? kSpectrumBins : in.nBins;
}

// Draws the curve through nBins points (painter coordinates, nBins <= kSpectrumBins).
void DrawCurve(QPainter& dc, const QPoint* pPoints, int nBins)
{
    if (nBins <= 0)
        return;
    dc.setPen(CurvePen());
    // Painting runs on the user-interface thread only; the buffer is made once.
    static QPoint reduced[kSpectrumBins];
    DrawDensePolyline(dc, pPoints, nBins, reduced);
}

// Writes text in the curve colour on a cell filled with the phase background, right-aligned at
// the right edge of client, at its top (bTop) or bottom.
void DrawLabel(QPainter& dc, const QRect& client, const QString& text, bool bTop)
{
    const QFontMetrics fm = dc.fontMetrics();
    // The ink of the last glyph may reach beyond the advance (more so at a fractional scale).
    const int w = std::max(fm.horizontalAdvance(text), fm.boundingRect(text).right() + 1);
    const int h = fm.height();
    const int x = client.left() + client.width() - kPhaseLabelGap - w;
    const int y = bTop ? client.top() : client.top() + client.height() - h;
    const QRect cell(x, y, w + kPhaseLabelGap, h);
    dc.fillRect(cell, QColor::fromRgb(kPhaseBackground));
    dc.setPen(CurvePen());
    dc.drawText(QRect(x, y, w, h), Qt::AlignRight | (bTop ? Qt::AlignTop : Qt::AlignBottom), text);
}

} // namespace

QString PhaseExtremeLabel(float fPhase)
{
    return LocalDecimals(plot::PhaseLabelNumber(fPhase)) + QLatin1Char(' ') +
           QCoreApplication::translate("CWaveSpectrum", "радиан");
}

void DrawAmplitudePlot(QPainter& dc, const QRect& client, const PlotInput& in, QPoint* pDrawPoints)
{
    const QPen previous = dc.pen();
    const double fTopDB = plot::TopLevelDB(in.fMaxAmplitude);
    const int h = client.height();
    dc.fillRect(client, QColor::fromRgb(kAmplitudeBackground));

    const int nBins = ClampedBins(in);
    const plot::HorizontalMapping m = plot::MappingFor(in.bPixelMode, nBins, client.width(), in.nScrollPos);

    dc.setPen(GridPen());
    for (int off = 0; off < in.nRangeDB; off += 10) {
        const int y = client.top() + plot::GridY(off, in.nRangeDB, h);
        dc.drawLine(client.left(), y, client.left() + m.nWidth, y);
    }

    if (in.pBins && pDrawPoints) {
        const int x0 = client.left(); // plot coordinates are relative to the client's corner
        const int y0 = client.top();
        for (int i = 0; i < nBins; ++i) {
            pDrawPoints[i] = QPoint(x0 + plot::BinX(i, nBins, m.nWidth, m.nOffset),
                                    y0 + plot::AmplitudeY(in.pBins[i].fAmplitude, fTopDB, in.nRangeDB, h));
        }
        DrawCurve(dc, pDrawPoints, nBins);
    }
    dc.setPen(previous);
}

void DrawPhasePlot(QPainter& dc, const QRect& client, const PlotInput& in, QPoint* pDrawPoints)
{
    const QPen previous = dc.pen();
    const int h = client.height();
    dc.fillRect(client, QColor::fromRgb(kPhaseBackground));

    const int nBins = ClampedBins(in);
    const plot::HorizontalMapping m = plot::MappingFor(in.bPixelMode, nBins, client.width(), in.nScrollPos);

    if (in.pBins && pDrawPoints) {
        const int x0 = client.left(); // plot coordinates are relative to the client's corner
        const int y0 = client.top();
        for (int i = 0; i < nBins; ++i) {
            pDrawPoints[i] = QPoint(x0 + plot::BinX(i, nBins, m.nWidth, m.nOffset),
                                    y0 + plot::PhaseY(in.pBins[i].fPhase, in.fMaxPhase, in.fMinPhase, h));
        }
        DrawCurve(dc, pDrawPoints, nBins);
    }

    DrawLabel(dc, client, PhaseExtremeLabel(in.fMaxPhase), true);
    DrawLabel(dc, client, PhaseExtremeLabel(in.fMinPhase), false);
    dc.setPen(previous);
}
