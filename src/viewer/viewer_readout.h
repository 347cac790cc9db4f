// The readout line above a spectrum viewer's plot, from the spectrum shown and the cursor: the
// cursor's bin, frequency, level below the largest bin, linear amplitude |X| and phase, then the
// frequency and level of the largest bin. The words and units are texts of the translation
// context "CWaveSpectrum"; the numbers come from plot_axes.h.
#pragma once

#include <QFontMetrics>
#include <QString>
#include <QStringList>

#include "engine/spectrum.h"

// The line for the spectrum view (empty when it holds no bins or no file), the cursor on bin
// nCursorBin (-1 or a bin beyond the spectrum: only the largest bin is read out) and the largest
// bin nLargestBin of the view (plot::LargestBin).
QString ReadoutText(const SpectrumView& view, int nCursorBin, int nLargestBin);

// The widest readout the viewer can show (every number at its longest), in the current language:
// the window lays out room for it.
QString WidestReadoutText();

// The readout text broken into lines that fit nWidth pixels in the font of fm: one line when it
// fits, otherwise broken at the gaps between its parts (runs of spaces), as few lines as
// possible. A part wider than nWidth on its own stands on a line of its own.
QStringList ReadoutLines(const QString& text, const QFontMetrics& fm, int nWidth);
