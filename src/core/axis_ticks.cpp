/*
 * Picks tick steps of 1, 2 or 5 times a power of ten, the decimals they need, and the multiples of
 * a step in a range; RoundTicks chains the three.
 */
#include "core/axis_ticks.h"

#include <algorithm>
#include <cmath>

double NiceStep(double fMin)
{
    if (!(fMin > 0.0) || !std::isfinite(fMin))
        return 1.0;
    // For fMin 0.03 the base is 0.01. 1 and 2 times it fall short, so 0.05 is returned.
    const double base = std::pow(10.0, std::floor(std::log10(fMin)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        // The tolerance keeps an exact power of ten (whose logarithm may round down) at itself.
        if (m * base >= fMin * (1.0 - 1e-12))
            return m * base;
    }
    return 10.0 * base;
}

int DecimalsForStep(double fStep)
{
    if (!(fStep > 0.0) || fStep >= 1.0 - 1e-9)
        return 0;
    // A step of 0.05 gives ceil(1.30) = 2 decimals. The 1e-9 keeps 0.1 at 1 decimal, where
    // rounding could push it to 2.
    return static_cast<int>(std::ceil(-std::log10(fStep) - 1e-9));
}

std::vector<double> StepMultiples(double low, double high, double step)
{
    std::vector<double> values;
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(low) || !std::isfinite(high))
        return values;
    // Starts at the first multiple not below low: low -0.25 with step 0.1 starts at -0.2. The sum
    // drifts as it adds, so a near-zero value is snapped to exactly 0.
    for (double v = std::ceil(low / step - 1e-9) * step; v <= high + step * 1e-9; v += step)
        values.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
    return values;
}

std::vector<double> RoundTicks(double low, double high, int count, int& decimals)
{
    const double step = NiceStep((high - low) / std::max(count, 1));
    decimals = DecimalsForStep(step);
    return StepMultiples(low, high, step);
}
