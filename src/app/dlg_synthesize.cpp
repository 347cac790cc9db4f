// The synthesis command of button 1020: checks, output naming, the save dialog, the mixing of the
// two spectra and the new file, which is then reopened for playback by button 1021.
#include <QFileInfo>
#include <QSlider>

#include "app/background_player.h"
#include "app/dlg_ids.h"
#include "app/prompts.h"
#include "app/synth_title.h"
#include "app/trevask_dlg.h"
#include "core/synthesis.h"
#include "viewer/wave_spectrum.h"

void CTrevaskDlg::OnSynthesize()
{
    // 1. Both sources open (a missing viewer holds no file).
    if (!pSpectrum1 || !pSpectrum1->IsOpen() || !pSpectrum2 || !pSpectrum2->IsOpen()) {
        Message(tr("Расчет невозможен!\n\nОба звуковые файла должны быть заданы."));
        return;
    }
    // Without the output buffer, a spectrum array or the copies the mixing works on there is
    // nothing to mix into or from.
    if (!pSynthesis)
        pSynthesis = std::make_unique<SynthesisPipeline>(*pFFT);
    if (!pOutSamples || !pSpectrum1->Wave.Spectrum || !pSpectrum2->Wave.Spectrum || !pSynthesis->IsReady()) {
        Message(tr("Не хватило оперативной памяти!"));
        return;
    }

    // 2.-4. Proposed title and the save dialog; cancelling stops here.
    strSynthTitle = ProposeSynthTitle(nAmplSource, nPhaseSource, strTitle1, strTitle2);
    const QString path = prompts.AskSavePath(
        this, tr("В какой файл будем записывать синтезированный звук?"), WavFilterText(),
        strSynthTitle, QStringLiteral("wav"));
    if (path.isEmpty())
        return;

    // 5. The chosen file.
    strSynthPath = path;
    strSynthTitle = QFileInfo(path).completeBaseName();
    UpdateData(false);

    // 6. Both files at one sample rate.
    if (!SynthesisPipeline::SameSampleRate(pSpectrum1->Wave, pSpectrum2->Wave)) {
        Message(tr("Синтез отклонен из-за несовпадения частоты АЦП в исходных двух файлах"));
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
        Message(tr("Не удалось открыть новый синтезируемый звуковой файл."));
        return;
    }
    if (status == SynthStatus::CannotWrite) {
        // No complete file at the path: nothing to play, as after a failed reopen.
        if (SynthWave.IsOpen())
            SynthWave.Close(); // closing a closed file would be reported
        strSynthPath = NoFileNameText();
        UpdateData(false);
        EnableDlgItem(IDC_PLAYSYNTH, false);
        Message(tr("Не удалось записать синтезируемый звуковой файл."));
        return;
    }

    // 12.-14. Playable from now on, unless the file cannot be opened again.
    EnableDlgItem(IDC_PLAYSYNTH, true);
    if (!ReopenSynthWave(strSynthPath)) {
        const QString text = tr("Не удается открыть звуковой файл -\n") + strSynthPath;
        strSynthPath = NoFileNameText();
        UpdateData(false); // the path line shows at once that no file is open
        Message(text);
        EnableDlgItem(IDC_PLAYSYNTH, false);
    }
}

bool CTrevaskDlg::ReopenSynthWave(const QString& path) { return SynthWave.Open(path.toStdString()); }
