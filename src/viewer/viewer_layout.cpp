#include "viewer/viewer_layout.h"

#include <QCoreApplication>
#include <QString>
#include <algorithm>

#include "viewer/plot_geometry.h"
#include "viewer/viewer_readout.h"

namespace viewer_layout {

namespace {

// Room for the widest label of either axis on the left, its tick and a gap.
int LeftMargin(const QFontMetrics& fm)
{
    return std::max(fm.horizontalAdvance(QStringLiteral("-120 ") + QCoreApplication::translate("CWaveSpectrum", "дБ")),
                    fm.horizontalAdvance(QStringLiteral("-8.888e-08 ") + QCoreApplication::translate("CWaveSpectrum", "рад"))) +
           kTickLength + 6;
}

// The frequency axis below the plot: ticks and one line of labels.
int AxisHeight(const QFontMetrics& fm) { return kTickLength + fm.height() + 3; }

} // namespace

int ReadoutTextWidth(int nReadoutWidth) { return std::max(0, nReadoutWidth - 2 * kReadoutIndent); }

ViewerLayout LayOutViewer(QSize window, int nScrollBarHeight, const QFontMetrics& fm)
{
    ViewerLayout l;
    const int h = window.height() - nScrollBarHeight;
    l.client = QRect(0, 0, window.width(), h > 0 ? h : 0);
    // As many lines as the widest readout takes at this width.
    const int nLines =
        static_cast<int>(ReadoutLines(WidestReadoutText(), fm, ReadoutTextWidth(l.client.width())).size());
    l.readout = QRect(0, 0, l.client.width(), std::min(l.client.height(), nLines * fm.height() + 6));
    l.nLeftMargin = LeftMargin(fm);
    // Half a line below the readout, so that the label of the top grid line stands clear of it.
    const int top = std::min(l.client.height(), l.readout.height() + fm.height() / 2 + 1);
    const int left = std::min(l.nLeftMargin, l.client.width());
    const int plotHeight = l.client.height() - top - AxisHeight(fm);
    l.plot = QRect(left, top, l.client.width() - left, plotHeight > 0 ? plotHeight : 0);
    return l;
}

QRect CursorColumn(const QRect& plot, int k, int nBins, bool bPixelMode, int nScrollPos)
{
    if (k < 0 || k >= nBins)
        return QRect();
    const plot::HorizontalMapping m = plot::MappingFor(bPixelMode, nBins, plot.width(), nScrollPos);
    const int x = plot::BinX(k, nBins, m.nWidth, m.nOffset);
    if (x < 0 || x >= plot.width())
        return QRect();
    return QRect(plot.left() + x, plot.top(), 1, plot.height());
}

} // namespace viewer_layout
