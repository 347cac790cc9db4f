// The context menu's copy of the synthesis as a trevask-cli command, so that a setup made by
// clicking can be pasted into a script or a handout.
#include <QClipboard>
#include <QGuiApplication>
#include <QSlider>

#include "app/synth_title.h"
#include "app/trevask_dlg.h"
#include "core/synth_checks.h"
#include "core/synth_request.h"
#include "viewer/wave_spectrum.h"

QString CTrevaskDlg::SynthCommandLine() const
{
    if (!pSpectrum1 || !pSpectrum1->IsOpen() || !pSpectrum2 || !pSpectrum2->IsOpen() || !pFFT)
        return {};
    // A command that could not run (files of different rates) is not offered.
    if (CheckSampleRates(pSpectrum1->Wave, pSpectrum2->Wave) != SynthCheck::Passed)
        return {};
    SynthRequest request;
    request.path1 = strPath1.toStdString();
    request.nPos1 = Slider1->value();
    request.path2 = strPath2.toStdString();
    request.nPos2 = Slider2->value();
    request.N = pFFT->nSize;
    request.mix = MixSettings{nAmplSource, nPhaseSource, fPhaseFactor, bInvertPhase};
    // The file the last synthesis wrote; before any, the name the synthesis would propose.
    const bool bSaved = !bResultNotWritten && SynthWave.IsOpen() &&
                        strSynthPath == QString::fromStdString(SynthWave.GetPath());
    request.output =
        (bSaved ? strSynthPath
                : ProposeSynthTitle(nAmplSource, nPhaseSource, strTitle1, strTitle2) + QStringLiteral(".wav"))
            .toStdString();
    return QString::fromStdString(::SynthCommandLine(request));
}

void CTrevaskDlg::OnCopySynthCommand()
{
    const QString command = SynthCommandLine();
    if (!command.isEmpty())
        QGuiApplication::clipboard()->setText(command);
}
