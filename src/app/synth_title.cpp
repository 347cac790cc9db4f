/*
 * Builds the proposed synthesis title by joining an amplitude part and a phase part, each chosen
 * by its source number.
 */
#include "app/synth_title.h"

QString ProposeSynthTitle(int nAmplSource, int nPhaseSource, const QString& title1,
                          const QString& title2)
{
    QString title;
    switch (nAmplSource) {
    case 1: title = title1 + QStringLiteral("_Ampl__"); break;
    case 2: title = title2 + QStringLiteral("_Ampl__"); break;
    default: title = QStringLiteral("Without_Ampl__"); break;
    }
    switch (nPhaseSource) {
    case 1: title += title1 + QStringLiteral("_Phaze"); break;
    case 2: title += title2 + QStringLiteral("_Phaze"); break;
    default: title += QStringLiteral("Without_Phaze"); break;
    }
    // For example, sources 2 and 1 with titles "a" and "b" give "b_Ampl__a_Phaze".
    return title;
}
