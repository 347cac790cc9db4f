// Round tick values for the axes of every plot of the program: steps of 1, 2 or 5 times a power of
// ten, the decimals such a step needs, and the multiples of a step that fall in a range. The window
// viewers' axes (viewer/plot_axes.h) and the time-frequency picture (core/spectrogram_picture.h)
// both take their steps from here.
#pragma once

#include <vector>

// The smallest value of the series 1, 2, 5, 10, 20, 50, ... (and 0.5, 0.2, 0.1, ... below 1) that is
// not less than fMin; fMin <= 0 or not finite gives 1.
double NiceStep(double fMin);

// Number of decimals that a multiple of fStep needs to be written exactly (0 for steps of 1 and up,
// 1 for 0.5 .. 0.1, 2 for 0.05 .. 0.01, ...).
int DecimalsForStep(double fStep);

// The multiples of step in [low, high] (a hair of rounding allowed at both ends), rising; a value
// within rounding of zero is exactly 0. Empty for a step that is not positive and finite.
std::vector<double> StepMultiples(double low, double high, double step);

// About `count` ticks over [low, high]: the multiples of NiceStep((high - low) / count), with the
// decimals their labels need.
std::vector<double> RoundTicks(double low, double high, int count, int& decimals);
