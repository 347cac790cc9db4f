// The readout line above a spectrum viewer's plot, from the spectrum shown and the cursor: the
// cursor's bin, frequency, level below the largest bin, linear amplitude |X| and phase, then the
// frequency and level of the largest bin. The words and units are texts of the translation
// context "CWaveSpectrum"; the numbers come from plot_axes.h.
#pragma once

#include <QString>

#include "engine/spectrum.h"

// The line for the spectrum view (empty when it holds no bins or no file), the cursor on bin
// nCursorBin (-1 or a bin beyond the spectrum: only the largest bin is read out) and the largest
// bin nLargestBin of the view (plot::LargestBin).
QString ReadoutText(const SpectrumView& view, int nCursorBin, int nLargestBin);
