#include "viewer/viewer_readout.h"

#include <QCoreApplication>
#include <string>

#include "viewer/plot_axes.h"

namespace {

QString FromStd(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QString MaxText(const QString& frequency, const QString& level)
{
    return QCoreApplication::translate("CWaveSpectrum", "максимум: %1 Гц, %2 дБ").arg(frequency, level);
}

QString CursorText(const QString& bin, const QString& frequency, const QString& level, const QString& linear,
                   const QString& phase)
{
    return QCoreApplication::translate("CWaveSpectrum", "бин %1   %2 Гц   %3 дБ   |X| = %4   φ = %5 рад")
        .arg(bin, frequency, level, linear, phase);
}

// Between the cursor's part and the largest bin's part.
const QString kPartGap = QStringLiteral("      ");

} // namespace

QString ReadoutText(const SpectrumView& view, int nCursorBin, int nLargestBin)
{
    const int nBins = view.BinCount();
    if (!view.bins || nBins <= 0)
        return QString();
    const uint32_t nRate = view.nRate;
    const int N = view.N;
    const QString maxText = MaxText(FromStd(plot::FormatFixed(plot::BinFrequency(nLargestBin, nRate, N),
                                                             plot::FrequencyDecimals(nRate, N))),
                                    FromStd(plot::FormatFixed(plot::TopLevelDB(view.extremes.fMaxAmplitude), 1)));
    if (nCursorBin < 0 || nCursorBin >= nBins)
        return maxText;
    const plot::Readout r =
        plot::FormatReadout(view.bins[nCursorBin], nCursorBin, view.extremes.fMaxAmplitude, nRate, N);
    return CursorText(QString::number(nCursorBin), FromStd(r.frequency), FromStd(r.levelDB), FromStd(r.linear),
                      FromStd(r.phase)) +
           kPartGap + maxText;
}

QString WidestReadoutText()
{
    // 32767 bins; up to 192 kHz with two decimals; levels far below the largest; a linear
    // amplitude in exponent form; an unwrapped phase of thousands of radians.
    return CursorText(QStringLiteral("32767"), QStringLiteral("95999.99"), QStringLiteral("-600.0"),
                      QStringLiteral("-1.234e+05"), QStringLiteral("-12345.678")) +
           kPartGap + MaxText(QStringLiteral("95999.99"), QStringLiteral("-600.0"));
}

QStringList ReadoutLines(const QString& text, const QFontMetrics& fm, int nWidth)
{
    if (text.isEmpty() || fm.horizontalAdvance(text) <= nWidth)
        return {text};
    // The parts and the gaps after them, runs of three spaces or more.
    QStringList parts;
    QStringList gaps;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype j = i;
        while (j < text.size() && text[j] == QLatin1Char(' '))
            ++j;
        if (j - i >= 3) {
            parts.push_back(text.mid(start, i - start));
            gaps.push_back(text.mid(i, j - i));
            start = j;
        }
        i = j > i ? j : i + 1;
    }
    parts.push_back(text.mid(start));
    gaps.push_back(QString());
    QStringList lines;
    QString line;
    for (qsizetype p = 0; p < parts.size(); ++p) {
        const QString joined = line.isEmpty() ? parts[p] : line + gaps[p - 1] + parts[p];
        if (line.isEmpty() || fm.horizontalAdvance(joined) <= nWidth) {
            line = joined;
        } else {
            lines.push_back(line);
            line = parts[p];
        }
    }
    lines.push_back(line);
    return lines;
}
