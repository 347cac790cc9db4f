// The output title that the synthesis proposes from the two source titles and the chosen sources.
#pragma once

#include <QString>

// Amplitude part: source 1 gives title1 + "_Ampl__", 2 gives title2 + "_Ampl__", 0 (or any other
// value) "Without_Ampl__"; then the phase part: title1 or title2 + "_Phaze", or "Without_Phaze".
QString ProposeSynthTitle(int nAmplSource, int nPhaseSource, const QString& title1,
                          const QString& title2);
