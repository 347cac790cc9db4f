/*
 * Builds the readout line shown above the spectrum plot and breaks it into lines that fit.
 * ReadoutText picks one of four texts: nothing when the view holds no bins; a silence text, with
 * the cursor's bin and frequency when the cursor is on a bin, when the largest amplitude is at the
 * floor; the largest bin's part alone; or the cursor's part, then kPartGap, then the largest bin's
 * part. Every number passes through LocalDecimals, so its separator follows the program's
 * language. ReadoutLines splits any of these texts at runs of three or more spaces, which kPartGap
 * and the gaps inside the texts supply.
 */
#include "viewer/viewer_readout.h"

#include <QCoreApplication>
#include <string>

#include "core/messages.h"
#include "viewer/plot_axes.h"

namespace {

// The floor of the analysis's amplitudes (engine/spectrum.cpp): a largest bin there means silence.
constexpr float kAmplitudeFloor = 1e-30f;

QString MaxText(const QString& frequency, const QString& linear)
{
    // The numbers are filled in after translation, so a translated text only has to keep its %1
    // and %2 places.
    return QCoreApplication::translate("CWaveSpectrum", "0 дБ = максимум: %1 Гц, |X| = %2").arg(frequency, linear);
}

QString SilentText() { return QCoreApplication::translate("CWaveSpectrum", "тишина"); }

QString SilentCursorText(const QString& bin, const QString& frequency)
{
    return QCoreApplication::translate("CWaveSpectrum", "бин %1   %2 Гц   тишина").arg(bin, frequency);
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
    // A cursor outside 0 .. nBins-1, -1 included, counts as none, so view.bins[nCursorBin] below
    // is only read for a bin in range.
    const bool bCursor = nCursorBin >= 0 && nCursorBin < nBins;
    // The analysis keeps the largest amplitude at or above its floor; at the floor every bin is.
    if (!(view.extremes.fMaxAmplitude > kAmplitudeFloor)) {
        if (!bCursor)
            return SilentText();
        return SilentCursorText(QString::number(nCursorBin),
                                LocalDecimals(plot::FormatFixed(plot::BinFrequency(nCursorBin, nRate, N),
                                                                plot::FrequencyDecimals(nRate, N))));
    }
    // This part is built before the cursor check because it is the whole text without a cursor and
    // the tail of the text with one.
    const QString maxText =
        MaxText(LocalDecimals(
                    plot::FormatFixed(plot::BinFrequency(nLargestBin, nRate, N), plot::FrequencyDecimals(nRate, N))),
                LocalDecimals(plot::FormatSignificant(view.extremes.fMaxAmplitude)));
    if (!bCursor)
        return maxText;
    const plot::Readout r =
        plot::FormatReadout(view.bins[nCursorBin], nCursorBin, view.extremes.fMaxAmplitude, nRate, N);
    // The three-space gaps inside CursorText and the six-space kPartGap are all places where
    // ReadoutLines may break.
    return CursorText(QString::number(nCursorBin), LocalDecimals(r.frequency), LocalDecimals(r.levelDB),
                      LocalDecimals(r.linear), LocalDecimals(r.phase)) +
           kPartGap + maxText;
}

QString LocalDecimals(const std::string& number)
{
    QString text = QString::fromUtf8(number.data(), static_cast<qsizetype>(number.size()));
    // Every '.' is replaced, so an exponent form such as 1.234e+05 becomes 1,234e+05 in Russian.
    if (ProgramLanguage() == Language::Russian)
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString WidestReadoutText()
{
    // 32767 bins; up to 192 kHz with two decimals; levels far below the largest; a linear
    // amplitude in exponent form; an unwrapped phase of thousands of radians.
    return CursorText(QStringLiteral("32767"), QStringLiteral("95999.99"), QStringLiteral("-600.0"),
                      QStringLiteral("-1.234e+05"), QStringLiteral("-12345.678")) +
           kPartGap + MaxText(QStringLiteral("95999.99"), QStringLiteral("-1.234e+05"));
}

QStringList ReadoutLines(const QString& text, const QFontMetrics& fm, int nWidth)
{
    // An empty text gives one empty line, not an empty list.
    if (text.isEmpty() || fm.horizontalAdvance(text) <= nWidth)
        return {text};
    // The parts and the gaps after them, runs of three spaces or more.
    QStringList parts;
    QStringList gaps;
    qsizetype start = 0;
    // A run of one or two spaces stays inside a part, so "бин 12" or "0 дБ = максимум" is never
    // split.
    for (qsizetype i = 0; i < text.size();) {
        qsizetype j = i;
        while (j < text.size() && text[j] == QLatin1Char(' '))
            ++j;
        if (j - i >= 3) {
            parts.push_back(text.mid(start, i - start));
            gaps.push_back(text.mid(i, j - i));
            start = j;
        }
        // The scan jumps past a whole run of spaces, so a run of six is not seen again as a run of
        // five from its second space.
        i = j > i ? j : i + 1;
    }
    parts.push_back(text.mid(start));
    // The last part has no gap after it; this keeps gaps as long as parts, and gaps[p-1] is always
    // the gap before part p.
    gaps.push_back(QString());
    QStringList lines;
    QString line;
    // Greedy: a part joins the current line when the line plus the preceding gap plus the part
    // still fits; otherwise the line is closed and the part starts the next one. The gap at a
    // break is dropped.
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
