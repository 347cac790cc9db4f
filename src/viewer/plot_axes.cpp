/*
 * Turns bins, frequencies and phases into the numbers and pixel positions drawn around the
 * spectrum plots. Every number goes through std::to_chars, so a point is always the separator, and
 * FormatFixed also drops the sign of a value that rounds to zero. The tick builders pick a 1-2-5
 * step from the least pixel spacing and walk its multiples across the visible range. They place
 * each tick with the same mapping the plots use: the inverse of BinX for frequency, and PhaseY for
 * phase.
 */
#include "viewer/plot_axes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace plot {

namespace {

std::string ToChars(double v, std::chars_format fmt, int nPrecision)
{
    char buf[128];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, fmt, nPrecision);
    // When std::to_chars fails, for example a huge value in fixed form that overflows the buffer,
    // the result is an empty string.
    return std::string(buf, res.ec == std::errc{} ? res.ptr : buf);
}

// Level of a in dB relative to fMaxAmplitude, as the amplitude plot computes it (the logarithms
// rounded to single precision); -inf for an amplitude 0 and NaN for a negative one.
double RelativeLevel(float a, float fMaxAmplitude)
{
    // The logarithm gets the same single-precision rounding as in TopLevelDB, so an amplitude
    // equal to fMaxAmplitude gives exactly 0 dB.
    const float fLog = static_cast<float>(std::log10(static_cast<double>(a)));
    return 20.0 * static_cast<double>(fLog) - TopLevelDB(fMaxAmplitude);
}

} // namespace

std::string FormatFixed(double v, int nDecimals)
{
    std::string text = ToChars(v, std::chars_format::fixed, nDecimals < 0 ? 0 : nDecimals);
    // A text made only of '-', '0' and '.' is a rounded zero: -0.001 with 2 decimals gives "-0.00"
    // and becomes "0.00", while "-0.01" keeps its sign.
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1); // "-0.00" is zero
    return text;
}

std::string FormatSignificant(double v) { return ToChars(v, std::chars_format::general, 4); }

double BinFrequency(double i, uint32_t nRate, int N)
{
    if (N <= 0)
        return 0.0;
    return i * static_cast<double>(nRate) / N;
}

int BinAtX(int x, int nBins, int nWidth, int nOffset)
{
    if (nBins <= 0 || nWidth <= 0)
        return -1;
    int64_t i;
    if (nWidth == nBins) {
        i = static_cast<int64_t>(x) + nOffset; // one bin per column
    } else {
        // round(x * H / P) for x >= 0: floor((2xH + P) / 2P).
        const int64_t num = 2 * static_cast<int64_t>(x) * nBins + nWidth;
        i = x < 0 ? 0 : num / (2 * static_cast<int64_t>(nWidth));
        // The bins stand at the truncated columns floor(k * P / H): of the rounded bin and its
        // neighbours, the one whose column is nearest to x (the rounded one on a tie).
        auto distance = [&](int64_t k) {
            const int64_t column = k * nWidth / nBins;
            return column > x ? column - x : x - column;
        };
        // Example with H = 5, P = 3, x = 2: rounding gives 23 / 6 = 3, but bin 3 stands at column
        // 1 and bin 4 at column 2, so bin 4 is chosen.
        const int64_t rounded = i;
        for (int64_t k : {rounded - 1, rounded + 1})
            if (k >= 0 && k < nBins && distance(k) < distance(i))
                i = k;
        i += nOffset;
    }
    if (i < 0)
        return 0;
    return i >= nBins ? nBins - 1 : static_cast<int>(i);
}

int BinOfFrequency(double fHz, uint32_t nRate, int N)
{
    if (nRate == 0 || N < 2 || !std::isfinite(fHz))
        return -1;
    const double b = fHz * N / nRate;
    const int nBins = N / 2;
    // Example with N = 8 at 8000 Hz: there are 4 bins 1000 Hz apart. 3400 Hz gives b = 3.4 and
    // rounds to bin 3, while 3600 Hz gives b = 3.6, which is past 3.5, so the result is -1.
    if (b < -0.5 || b > nBins - 0.5) // more than half a bin outside the bins
        return -1;
    const long k = std::lround(b);
    if (k < 0)
        return 0;
    return k >= nBins ? nBins - 1 : static_cast<int>(k);
}

std::vector<Tick> FrequencyTicks(uint32_t nRate, int N, int nClientWidth, HorizontalMapping m, int nMinSpacing)
{
    std::vector<Tick> ticks;
    const int nBins = N / 2;
    if (nRate == 0 || nBins <= 0 || m.nWidth <= 0 || nClientWidth <= 0)
        return ticks;
    const double binsPerPixel = static_cast<double>(nBins) / m.nWidth;
    const double hzPerPixel = binsPerPixel * nRate / N;
    // The step must cover at least nMinSpacing pixels' worth of Hz. A spacing below 1 counts as 1,
    // so the step is never zero.
    const double step = NiceStep((nMinSpacing < 1 ? 1 : nMinSpacing) * hzPerPixel);

    const double fLeft = BinFrequency(m.nOffset, nRate, N);
    // This is the frequency of the last visible column. In pixel mode a scrolled plot can run past
    // the last bin, so the value is capped at Nyquist.
    double fRight = BinFrequency((nClientWidth - 1) * binsPerPixel + m.nOffset, nRate, N);
    const double fNyquist = nRate / 2.0;
    if (fRight > fNyquist)
        fRight = fNyquist;
    const int decimalsHz = DecimalsForStep(step);
    const int decimalsKHz = DecimalsForStep(step / 1000.0);
    // The small tolerance keeps a tick whose k * step lands a rounding error above fRight.
    for (double k = std::ceil(fLeft / step); k * step <= fRight * (1.0 + 1e-12); k += 1.0) {
        const double f = k * step;
        // This inverts the column mapping, so a tick on a bin's frequency truncates to that bin's
        // column.
        const double x = (f * N / nRate - m.nOffset) * m.nWidth / nBins;
        if (x < 0.0 || x >= nClientWidth)
            continue;
        Tick t;
        t.nPos = static_cast<int>(x);
        t.fValue = f;
        // A value meant to be 10 kHz that came out a hair below still gets a kHz label.
        t.bKiloHertz = f >= 10000.0 - 1e-6;
        t.number = t.bKiloHertz ? FormatFixed(f / 1000.0, decimalsKHz) : FormatFixed(f, decimalsHz);
        ticks.push_back(std::move(t));
    }
    return ticks;
}

std::vector<Tick> PhaseTicks(float fMaxPhase, float fMinPhase, int nHeight, int nMinSpacing)
{
    std::vector<Tick> ticks;
    const double range = static_cast<double>(fMaxPhase) - static_cast<double>(fMinPhase);
    if (!(range > 0.0) || !std::isfinite(range) || nHeight < 2)
        return ticks;
    const double radPerRow = range / (nHeight - 1);
    const double step = NiceStep((nMinSpacing < 1 ? 1 : nMinSpacing) * radPerRow);
    const int decimals = DecimalsForStep(step);
    // This is the power of ten of the step, for example -8 for a step of 5e-8. It fixes the last
    // digit each exponent form must show.
    const int stepExponent = static_cast<int>(std::floor(std::log10(step)));
    std::vector<std::string> exponentForms;
    size_t nFixedLength = 0;
    size_t nExponentLength = 0;
    for (double k = std::ceil(fMinPhase / step); k * step <= fMaxPhase; k += 1.0) {
        const double v = k * step;
        const int y = PhaseY(static_cast<float>(v), fMaxPhase, fMinPhase, nHeight);
        if (y < 0 || y >= nHeight)
            continue;
        ticks.push_back(Tick{y, v, FormatFixed(v, decimals), false});
        // The exponent form with the digits from v's first down to the step's.
        std::string e("0");
        if (v != 0.0) {
            // Example with step 5e-8 (exponent -8) and v = -1.5e-7: floor(log10 1.5e-7) = -7, so
            // digits = 2, and the result is "-1.5e-07".
            const int digits = std::max(1, static_cast<int>(std::floor(std::log10(std::fabs(v)))) - stepExponent + 1);
            e = ToChars(v, std::chars_format::scientific, digits - 1);
        }
        // The longest numbers of both forms are kept over all ticks, so the choice below switches
        // the whole axis at once, never single labels.
        nFixedLength = std::max(nFixedLength, ticks.back().number.size());
        nExponentLength = std::max(nExponentLength, e.size());
        exponentForms.push_back(std::move(e));
    }
    // A step finer than kMaxPhaseTickDecimals decimals: the whole axis in exponent form where that
    // is shorter.
    if (decimals > kMaxPhaseTickDecimals && nExponentLength < nFixedLength)
        for (size_t i = 0; i < ticks.size(); ++i)
            ticks[i].number = std::move(exponentForms[i]);
    return ticks;
}

std::string GridLabel(int off) { return off == 0 ? std::string("0") : "-" + std::to_string(off); }

int LargestBin(const SpectrumBin* pBins, int nBins)
{
    if (!pBins || nBins <= 0)
        return -1;
    // The comparison is strict, so among equal maxima the first bin wins.
    int best = 0;
    for (int i = 1; i < nBins; ++i)
        if (pBins[i].fAmplitude > pBins[best].fAmplitude)
            best = i;
    return best;
}

int FrequencyDecimals(uint32_t nRate, int N)
{
    const double spacing = BinFrequency(1.0, nRate, N);
    // Example: a bin spacing of 44100 / 1024 ≈ 43 Hz gives 0 decimals, while 44100 / 65536 ≈ 0.67
    // Hz gives 2.
    if (spacing >= 10.0)
        return 0;
    return spacing >= 1.0 ? 1 : 2;
}

Readout FormatReadout(const SpectrumBin& bin, int k, float fMaxAmplitude, uint32_t nRate, int N)
{
    Readout r;
    r.frequency = FormatFixed(BinFrequency(k, nRate, N), FrequencyDecimals(nRate, N));
    const double level = RelativeLevel(bin.fAmplitude, fMaxAmplitude);
    // Any non-finite level is written as "-∞". That is -inf for an amplitude of 0, but also NaN
    // for a negative one.
    r.levelDB = std::isfinite(level) ? FormatFixed(level, 1) : std::string("-∞");
    r.linear = FormatSignificant(bin.fAmplitude);
    r.phase = FormatFixed(bin.fPhase, 3);
    return r;
}

} // namespace plot
