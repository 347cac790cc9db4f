// Base-4 digit reversal of the FFT engine's output order. Internal to the engine.
#pragma once

#include "engine/xfft.h"

// Reorders the N = 4^passes entries of data by base-4 digit reversal (entry i goes to the index
// whose base-4 digits are those of i reversed), swapping each pair once. passes is 1 .. 8.
void DigitReverse(FFTComplex* data, int N, int passes);
