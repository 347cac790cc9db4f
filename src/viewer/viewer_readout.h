// The readout line above a spectrum viewer's plot, from the spectrum shown and the cursor: the
// cursor's bin, frequency, level below the largest bin, linear amplitude |X| and phase, then the
// largest bin as the 0 dB reference, with its frequency and |X|. A silent window (every bin at the
// floor of the analysis) reads as silence instead of levels. The words and units are texts of the
// translation context "CWaveSpectrum"; the numbers come from plot_axes.h and are written with the
// decimal separator of the program's language (LocalDecimals).
#pragma once

#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <string>

#include "engine/spectrum.h"

// A number written by plot_axes.h ('.' as separator) with the decimal separator of the program's
// language: a comma in Russian, a point in English.
QString LocalDecimals(const std::string& number);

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
