#include "viewer/viewer_readout.h"

#include <QCoreApplication>
#include <string>

#include "viewer/plot_axes.h"

namespace {

QString FromStd(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace

QString ReadoutText(const SpectrumView& view, int nCursorBin, int nLargestBin)
{
    const int nBins = view.BinCount();
    if (!view.bins || nBins <= 0)
        return QString();
    const uint32_t nRate = view.nRate;
    const int N = view.N;
    const QString maxText = QCoreApplication::translate("CWaveSpectrum", "максимум: %1 Гц, %2 дБ")
                                .arg(FromStd(plot::FormatFixed(plot::BinFrequency(nLargestBin, nRate, N),
                                                               plot::FrequencyDecimals(nRate, N))),
                                     FromStd(plot::FormatFixed(plot::TopLevelDB(view.extremes.fMaxAmplitude), 1)));
    if (nCursorBin < 0 || nCursorBin >= nBins)
        return maxText;
    const plot::Readout r =
        plot::FormatReadout(view.bins[nCursorBin], nCursorBin, view.extremes.fMaxAmplitude, nRate, N);
    return QCoreApplication::translate("CWaveSpectrum", "бин %1   %2 Гц   %3 дБ   |X| = %4   φ = %5 рад")
               .arg(QString::number(nCursorBin), FromStd(r.frequency), FromStd(r.levelDB), FromStd(r.linear),
                    FromStd(r.phase)) +
           QStringLiteral("      ") + maxText;
}
