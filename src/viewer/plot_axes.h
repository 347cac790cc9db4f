// What the viewer writes around and over its plots, as pure functions: the frequency of a bin and
// of a plot column, the nearest bin under a column, round tick values for the frequency and phase
// axes, and the numbers of the readout. Numbers always use a point as the decimal separator,
// whatever the locale; units and words are added by the window (they are translated there).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/axis_ticks.h"
#include "engine/spectrum.h"
#include "viewer/plot_geometry.h"

namespace plot {

// The 1-2-5 step rule and its decimals, shared with the time-frequency picture.
using ::DecimalsForStep;
using ::NiceStep;

// v with the given number of decimals, '.' as separator; never "-0" (a value that rounds to zero is
// written without sign).
std::string FormatFixed(double v, int nDecimals);

// v with four significant digits in the shortest of fixed and exponent form ("1234", "0.01234",
// "1.234e+05"), '.' as separator.
std::string FormatSignificant(double v);

// Frequency in Hz of bin i (continuous: i may be fractional) for a sample rate and transform length.
double BinFrequency(double i, uint32_t nRate, int N);

// The bin whose column is nearest to plot column x, for the mapping of plot_geometry.h (P = nWidth,
// o = nOffset): in pixel mode x + o; in fit mode the bin near round(x * H / P) whose column
// floor(k * P / H) is nearest to x (so a bin's column gives that bin back); clamped to 0 .. H-1.
// -1 when nBins <= 0 or nWidth <= 0.
int BinAtX(int x, int nBins, int nWidth, int nOffset);

// The bin nearest to the frequency fHz, or -1 when it lies beyond the last bin by more than half a
// bin, below 0 by more than half a bin, or the rate is 0.
int BinOfFrequency(double fHz, uint32_t nRate, int N);

// A tick of an axis: its pixel position along the axis, its value and its label's number.
struct Tick {
    int nPos;           // x on the frequency axis, y on the phase axis (plot coordinates)
    double fValue;      // Hz or radians
    std::string number; // the label without unit
    bool bKiloHertz;    // frequency labels: the number is in kHz (values of 10 kHz and above)
};

// The ticks of the frequency axis under a plot of nClientWidth columns. The visible columns are
// 0 .. nClientWidth-1; column x shows the continuous bin x * H / P + o. Ticks stand at the multiples
// of a 1-2-5 step in Hz chosen so that neighbouring ticks are at least nMinSpacing pixels apart, at
// x = trunc((f * N / rate - o) * P / H) (a tick on a bin's frequency stands on that bin's column),
// from 0 Hz up to the Nyquist frequency rate/2. Labels of 10 kHz and above are in kHz. Empty
// when the rate or H is 0.
std::vector<Tick> FrequencyTicks(uint32_t nRate, int N, int nClientWidth, HorizontalMapping m, int nMinSpacing);

// The ticks of the phase axis of a plot nHeight rows high: multiples of a 1-2-5 step in radians
// within [fMinPhase, fMaxPhase], at least nMinSpacing rows apart, at the rows PhaseY gives. Empty for
// an empty range or a plot of fewer than two rows. The numbers have the decimals the step needs;
// for a step finer than kMaxPhaseTickDecimals decimals the axis is written in exponent form (each
// number with the digits from its first down to the step's: "-2e-07", "-1.5e-07", zero as "0")
// where that makes its longest number shorter.
inline constexpr int kMaxPhaseTickDecimals = 3;
std::vector<Tick> PhaseTicks(float fMaxPhase, float fMinPhase, int nHeight, int nMinSpacing);

// The number of the label of amplitude grid line `off` (dB below the largest bin): "0", "-10", ...
std::string GridLabel(int off);

// The first bin with the largest amplitude among bins 0 .. nBins-1; -1 when nBins <= 0.
int LargestBin(const SpectrumBin* pBins, int nBins);

// The numbers of the readout of bin k.
struct Readout {
    std::string frequency; // Hz, with the decimals the bin spacing needs
    std::string levelDB;   // dB relative to fMaxAmplitude, one decimal; "-∞" for an amplitude 0
    std::string linear;    // the amplitude itself, four significant digits
    std::string phase;     // radians, three decimals
};
Readout FormatReadout(const SpectrumBin& bin, int k, float fMaxAmplitude, uint32_t nRate, int N);

// Decimals of a frequency in Hz for a bin spacing of rate/N Hz: 0 from 10 Hz up, 1 from 1 Hz, 2 below.
int FrequencyDecimals(uint32_t nRate, int N);

} // namespace plot
