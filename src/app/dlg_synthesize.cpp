// The synthesis command of the "Синтезировать" button: checks, output naming, the save dialog, the
// mixing of the two spectra and the new file, which is then reopened for the result's play button.
// The checks and the texts of their outcomes are the ones trevask-cli uses (core/synth_checks.h).
#include <QFileInfo>
#include <QSlider>

#include "app/background_player.h"
#include "app/dlg_ids.h"
#include "app/prompts.h"
#include "app/synth_title.h"
#include "app/trevask_dlg.h"
#include "core/file_reasons.h"
#include "core/synth_checks.h"
#include "sound/synth_writer.h"
#include "viewer/wave_spectrum.h"

void CTrevaskDlg::OnSynthesize()
{
    // 1. Both sources open (a missing viewer holds no file); then the output buffer, both spectrum
    // arrays and the copies the mixing works on: without them there is nothing to mix into or from.
    if (!pSynthesis)
        pSynthesis = std::make_unique<SynthesisPipeline>(*pFFT);
    const bool bMemory = pOutSamples && pSpectrum1 && pSpectrum1->Wave.Spectrum && pSpectrum2 &&
                         pSpectrum2->Wave.Spectrum && pSynthesis->IsReady();
    const SynthCheck sources = CheckSynthSources(pSpectrum1 ? &pSpectrum1->Wave : nullptr,
                                                 pSpectrum2 ? &pSpectrum2->Wave : nullptr, bMemory);
    if (sources != SynthCheck::Passed) {
        Message(QString::fromStdString(SynthCheckText(sources)));
        return;
    }
    // A phase factor too large for N would give noise or silence reported as a synthesis.
    if (const std::string refusal = PhaseFactorRefusal(fPhaseFactor, pFFT->nSize); !refusal.empty()) {
        Message(QString::fromStdString(refusal));
        return;
    }

    // 2.-4. Proposed title and the save dialog; cancelling stops here.
    strSynthTitle = ProposeSynthTitle(nAmplSource, nPhaseSource, strTitle1, strTitle2);
    const QString path = prompts.AskSavePath(
        this, tr("В какой файл будем записывать синтезированный звук?"), WavFilterText(),
        strSynthTitle, QStringLiteral("wav"));
    if (path.isEmpty())
        return;

    // 5. The chosen file; until it is written, the result viewer says that no file was. Should the
    // file not even be created, the path line and the result viewer go back to what they showed.
    const QString previousPath = strSynthPath;
    const QString previousTitle = strSynthTitle;
    const bool bPreviousNotWritten = bResultNotWritten;
    bResultNotWritten = true;
    strSynthPath = path;
    strSynthTitle = QFileInfo(path).completeBaseName();
    UpdateData(false);

    // 6. Both files at one sample rate.
    const SynthCheck rates = CheckSampleRates(pSpectrum1->Wave, pSpectrum2->Wave);
    if (rates != SynthCheck::Passed) {
        Message(QString::fromStdString(SynthCheckText(rates)));
        return;
    }

    // 7.-11. From here to the end under the wait cursor: both spectra at the slider positions, the
    // file, the mixing (on copies: the viewers keep their own spectra), the samples.
    WaitCursorScope wait;
    if (player->PlayingTag() == IDC_PLAYSYNTH)
        player->Stop(); // the file it plays is about to be written again
    const MixSettings settings{nAmplSource, nPhaseSource, fPhaseFactor, bInvertPhase};
    const SynthStatus status =
        pSynthesis->Run(pSpectrum1->Wave, Slider1->value(), pSpectrum2->Wave, Slider2->value(),
                        settings, strSynthPath.toStdString(), pOutSamples.get());
    if (status == SynthStatus::CannotCreate) {
        // Nothing was written: the earlier result (if any) stays the one shown and played. The
        // reason is taken before anything else can change the writer's error number.
        const std::string reason = WriteFaultReason(strSynthPath.toStdString(), LastSynthWriteError());
        const QString failedText = QString::fromStdString(SynthStatusText(status));
        strSynthPath = previousPath;
        strSynthTitle = previousTitle;
        bResultNotWritten = bPreviousNotWritten;
        UpdateData(false);
        Message(reason.empty() ? failedText : failedText + QLatin1Char('\n') + QString::fromStdString(reason));
        return;
    }
    if (status == SynthStatus::CannotWrite) {
        // No complete file at the path: nothing to play, as after a failed reopen.
        if (SynthWave.IsOpen())
            SynthWave.Close(); // closing a closed file would be reported
        strSynthPath = NoFileNameText();
        UpdateData(false);
        EnableDlgItem(IDC_PLAYSYNTH, false);
        Message(QString::fromStdString(SynthStatusText(status)));
        return;
    }

    // 12.-14. Playable from now on, unless the file cannot be opened again.
    bResultNotWritten = false;
    EnableDlgItem(IDC_PLAYSYNTH, true);
    if (!ReopenSynthWave(strSynthPath)) {
        const QString text = tr("Не удается открыть звуковой файл -\n") + strSynthPath;
        strSynthPath = NoFileNameText();
        UpdateData(false); // the path line shows at once that no file is open
        Message(text);
        EnableDlgItem(IDC_PLAYSYNTH, false);
    }
    SyncSpectrogram(0);
}

bool CTrevaskDlg::ReopenSynthWave(const QString& path) { return SynthWave.Open(path.toStdString()); }
