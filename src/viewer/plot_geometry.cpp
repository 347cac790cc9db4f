#include "viewer/plot_geometry.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace plot {

int ClampToCoordinate(double v)
{
    if (std::isnan(v))
        return kFarCoordinate;
    if (v >= kFarCoordinate)
        return kFarCoordinate;
    if (v <= -kFarCoordinate)
        return -kFarCoordinate;
    return static_cast<int>(v); // truncation toward zero, now always in range
}

int BinX(int i, int nBins, int nWidth, int nOffset)
{
    if (nBins <= 0)
        return 0;
    // Exact integer form of (i - o) / H * P: C++ division truncates toward zero like the
    // floating-point conversion it stands for.
    const int64_t x = (static_cast<int64_t>(i) - nOffset) * nWidth / nBins;
    return static_cast<int>(x);
}

HorizontalMapping MappingFor(bool bPixelMode, int nBins, int nClientWidth, int nScrollPos)
{
    if (bPixelMode)
        return {nBins, nScrollPos};
    return {nClientWidth, 0};
}

double TopLevelDB(float fMaxAmplitude)
{
    const float fLog = static_cast<float>(std::log10(static_cast<double>(fMaxAmplitude)));
    return 20.0 * static_cast<double>(fLog);
}

int AmplitudeY(float a, double fTopDB, int nRangeDB, int h)
{
    if (nRangeDB <= 0)
        return kFarCoordinate;
    // log10 of 0 is -inf and of a negative or NaN amplitude NaN; both end up far below the plot.
    const float fLog = static_cast<float>(std::log10(static_cast<double>(a)));
    const double level = (fTopDB - 20.0 * static_cast<double>(fLog)) / nRangeDB * h;
    const int y = ClampToCoordinate(level);
    return y + 2;
}

int GridY(int off, int nRangeDB, int h)
{
    if (nRangeDB <= 0)
        return 2;
    return static_cast<int>(static_cast<int64_t>(off) * h / nRangeDB) + 2;
}

int PhaseY(float phi, float fMaxPhase, float fMinPhase, int h)
{
    const double range = static_cast<double>(fMaxPhase) - static_cast<double>(fMinPhase);
    if (!(range > 0.0)) // also NaN
        return kFarCoordinate;
    if (h <= 1)
        return std::isnan(phi) ? kFarCoordinate : 0;
    const double y = (static_cast<double>(fMaxPhase) - static_cast<double>(phi)) / range * (h - 1);
    return ClampToCoordinate(y);
}

std::string PhaseLabelNumber(float fPhase)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(fPhase),
                                   std::chars_format::fixed, 3);
    return std::string(buf, res.ec == std::errc{} ? res.ptr : buf);
}

std::string PhaseLabel(float fPhase) { return PhaseLabelNumber(fPhase) + " радиан"; }

} // namespace plot
