#include "viewer/viewer_picture.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "viewer/plot_axes.h"
#include "viewer/plot_geometry.h"
#include "viewer/viewer_readout.h"

namespace {

using viewer_layout::kTickLength;

constexpr QRgb kCursorColour = 0xffffffff; // (255, 255, 255)
// Pixels kept clear between the last frequency label and the window's right edge.
constexpr int kLabelGap = 3;

// The words of the picture, marked for the translation tools and translated where drawn.
constexpr const char* kHertz = QT_TRANSLATE_NOOP("CWaveSpectrum", "Гц");
constexpr const char* kKiloHertz = QT_TRANSLATE_NOOP("CWaveSpectrum", "кГц");
constexpr const char* kDecibels = QT_TRANSLATE_NOOP("CWaveSpectrum", "дБ");
constexpr const char* kRadians = QT_TRANSLATE_NOOP("CWaveSpectrum", "рад");
constexpr const char* kNoFile = QT_TRANSLATE_NOOP("CWaveSpectrum", "Имя файла не задано");

QString Tr(const char* text) { return QCoreApplication::translate("CWaveSpectrum", text); }

QString FromStd(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

void DrawAxes(QPainter& dc, const ViewerPicture& p)
{
    const QRect& plotRect = p.layout.plot;
    const QFontMetrics fm = dc.fontMetrics();
    dc.setPen(p.palette.color(QPalette::WindowText));
    const int nBins = p.plot.nBins;

    // Frequency along the bottom.
    const int axisTop = plotRect.bottom() + 1;
    const plot::HorizontalMapping m = plot::MappingFor(p.plot.bPixelMode, nBins, plotRect.width(), p.plot.nScrollPos);
    const int nLabelWidth = fm.horizontalAdvance(QStringLiteral("88.88 ") + Tr(kKiloHertz));
    int lastRight = std::numeric_limits<int>::min();
    for (const plot::Tick& t : plot::FrequencyTicks(p.nRate, p.N, plotRect.width(), m, nLabelWidth + 12)) {
        const int x = plotRect.left() + t.nPos;
        dc.drawLine(x, axisTop, x, axisTop + kTickLength - 1);
        const QString text = LocalDecimals(t.number) + QLatin1Char(' ') + (t.bKiloHertz ? Tr(kKiloHertz) : Tr(kHertz));
        // The ink of a label may reach beyond its advance (a glyph's tail); it keeps a few pixels
        // clear of the window's right edge.
        const int w = std::max(fm.horizontalAdvance(text), fm.boundingRect(text).right() + 1);
        int left = std::clamp(x - w / 2, plotRect.left() - p.layout.nLeftMargin + 2,
                              std::max(plotRect.left() - p.layout.nLeftMargin + 2, plotRect.right() - kLabelGap - w));
        if (left < lastRight + 6)
            continue; // never on top of the previous label
        dc.drawText(QRect(left, axisTop + kTickLength, w, fm.height()), Qt::AlignCenter, text);
        lastRight = left + w;
    }

    // Levels on the grid lines of the amplitude plot, values on the left of the phase plot.
    const int labelRight = plotRect.left() - kTickLength - 3;
    int lastBottom = std::numeric_limits<int>::min();
    auto leftLabel = [&](int y, const QString& text) {
        dc.drawLine(plotRect.left() - kTickLength, y, plotRect.left() - 1, y);
        const QRect cell(0, y - fm.height() / 2, labelRight, fm.height());
        if (cell.top() < lastBottom + 1 || cell.bottom() > plotRect.bottom() + fm.height() / 2)
            return;
        dc.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, text);
        lastBottom = cell.bottom();
    };
    if (p.bAmplitudeMode) {
        for (int off = 0; off < p.plot.nRangeDB; off += 10)
            leftLabel(plotRect.top() + plot::GridY(off, p.plot.nRangeDB, plotRect.height()),
                      FromStd(plot::GridLabel(off)) + QLatin1Char(' ') + Tr(kDecibels));
    } else if (p.nRate != 0) {
        // From the top down, as the labels are laid out.
        const std::vector<plot::Tick> ticks =
            plot::PhaseTicks(p.plot.fMaxPhase, p.plot.fMinPhase, plotRect.height(), 2 * fm.height());
        for (auto t = ticks.rbegin(); t != ticks.rend(); ++t)
            leftLabel(plotRect.top() + t->nPos, LocalDecimals(t->number) + QLatin1Char(' ') + Tr(kRadians));
    }
}

} // namespace

void DrawPlotAndAxes(QPainter& dc, const ViewerPicture& p)
{
    dc.setFont(p.font);
    const QRect& client = p.layout.client;
    const QRect& plotRect = p.layout.plot;
    if (plotRect.width() > 0) {
        if (p.bAmplitudeMode)
            DrawAmplitudePlot(dc, plotRect, p.plot, p.pDrawPoints);
        else
            DrawPhasePlot(dc, plotRect, p.plot, p.pDrawPoints);
    }
    // The curve runs on beyond the plot where levels lie below the range or bins left of the
    // view; the margins are filled afterwards and cover it there, as the window's edge would.
    const QColor margin = p.palette.color(QPalette::Window);
    dc.fillRect(QRect(client.left(), client.top(), client.width(), plotRect.top() - client.top()), margin);
    dc.fillRect(QRect(client.left(), plotRect.top(), plotRect.left() - client.left(), plotRect.height()), margin);
    dc.fillRect(QRect(client.left(), plotRect.bottom() + 1, client.width(), client.bottom() - plotRect.bottom()),
                margin);
    if (plotRect.width() <= 0)
        return;
    if (p.bPlaceholder) {
        dc.setPen(QColor::fromRgb(kCurveColour));
        dc.drawText(plotRect, Qt::AlignCenter | Qt::TextWordWrap, p.placeholder.isEmpty() ? Tr(kNoFile) : p.placeholder);
    }
    DrawAxes(dc, p);
}

void DrawCursor(QPainter& dc, const QRect& column)
{
    if (!column.isEmpty())
        dc.fillRect(column, QColor::fromRgb(kCursorColour));
}

void DrawReadout(QPainter& dc, const ViewerPicture& p)
{
    const QRect& strip = p.layout.readout;
    dc.fillRect(strip, p.palette.color(QPalette::Window));
    dc.setPen(p.palette.color(QPalette::WindowText));
    dc.setFont(p.font);
    const QFontMetrics fm = dc.fontMetrics();
    const QStringList lines = ReadoutLines(p.readout, fm, viewer_layout::ReadoutTextWidth(strip.width()));
    // The lines centred together in the strip, one below the other.
    int y = strip.top() + (strip.height() - static_cast<int>(lines.size()) * fm.height()) / 2;
    for (const QString& line : lines) {
        dc.drawText(QRect(strip.left() + viewer_layout::kReadoutIndent, y, viewer_layout::ReadoutTextWidth(strip.width()),
                          fm.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, line);
        y += fm.height();
    }
}

void DrawViewerPicture(QPainter& dc, const ViewerPicture& p)
{
    DrawPlotAndAxes(dc, p);
    DrawCursor(dc, p.cursorColumn);
    DrawReadout(dc, p);
}
