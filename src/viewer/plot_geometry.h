// Where the spectrum plots put things: pure functions from bins, levels and phases to pixel
// coordinates of the plot area (client area of the viewer; x to the right, y downwards, (0, 0)
// at its top-left corner). The paint code calls these and nothing else for coordinates.
#pragma once

#include <cstddef>
#include <string>

namespace plot {

// Coordinates handed to the painter stay within +-kFarCoordinate. A value beyond it (a level of an
// amplitude 0, a phase far from the extremes, NaN or infinity) is moved to the limit on its side,
// far outside any window, so the rest of the polyline is unaffected and no float-to-int conversion
// is undefined. NaN goes to +kFarCoordinate (below the plot).
inline constexpr int kFarCoordinate = 1000000;

// Truncates v toward zero after clamping it to [-kFarCoordinate, kFarCoordinate]; NaN gives
// +kFarCoordinate.
int ClampToCoordinate(double v);

// Horizontal mapping shared by both plots.
//   nBins    H = N/2, the number of bins drawn (> 0)
//   nWidth   P: the client width in fit mode, H in pixel mode
//   nOffset  o: 0 in fit mode, the scroll position in pixel mode
// Bin i lies at x = trunc((i - o) * P / H): in fit mode floor(i * P / H), in pixel mode i - o.
int BinX(int i, int nBins, int nWidth, int nOffset);

// The plot width P and offset o for a display mode.
struct HorizontalMapping {
    int nWidth;
    int nOffset;
};
HorizontalMapping MappingFor(bool bPixelMode, int nBins, int nClientWidth, int nScrollPos);

// 20 * log10(fMaxAmplitude), the level of the top grid line in dB; the logarithm is rounded to
// single precision, the product is in double precision.
double TopLevelDB(float fMaxAmplitude);

// Row of the amplitude a (linear) for a plot of height h showing nRangeDB dB below fTopDB:
// trunc((fTopDB - 20 * log10(a)) / nRangeDB * h) + 2, the logarithm rounded to single precision.
// The largest bin lies on y = 2 and a bin nRangeDB dB lower on y = h + 2. An amplitude of 0 (no
// finite level), a negative one or NaN lies at +kFarCoordinate + 2, below the plot.
int AmplitudeY(float a, double fTopDB, int nRangeDB, int h);

// Row of grid line `off` (dB below the top, 0, 10, ...) for a plot of height h:
// off * h / nRangeDB in integer arithmetic + 2.
int GridY(int off, int nRangeDB, int h);

// Row of the phase phi for a plot of height h. The range [fMinPhase, fMaxPhase] fills the rows
// 0 .. h-1: fMaxPhase lies on the top row y = 0 and fMinPhase on the bottom row y = h - 1, where
// their labels stand: y = trunc((fMaxPhase - phi) / (fMaxPhase - fMinPhase) * (h - 1)), in double
// precision (so both extremes land exactly on their rows). For h <= 1 every phase lies on y = 0.
// Phases outside the extremes lie outside the rows, clamped to +-kFarCoordinate; an empty or
// invalid range (fMaxPhase <= fMinPhase, NaN) puts every point at +kFarCoordinate.
int PhaseY(float phi, float fMaxPhase, float fMinPhase, int h);

// The label of a phase extreme: the value with three decimals and a point as decimal separator
// whatever the locale, followed by " радиан" (UTF-8), e.g. "-3.142 радиан".
std::string PhaseLabel(float fPhase);
// Its number alone, "-3.142": the viewer writes it with the language's separator and unit.
std::string PhaseLabelNumber(float fPhase);

} // namespace plot
