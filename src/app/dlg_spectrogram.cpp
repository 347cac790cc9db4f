// The dialog's spectrogram windows: one per open file and one for the synthesised file, opened from
// the dialog's context menu. A file's window follows that file (a new file opened into its slot
// replaces the picture) and marks its analysis window; a click in it moves the file's slider.
#include <QSlider>

#include "app/trevask_dlg.h"
#include "viewer/spectrogram_window.h"
#include "viewer/wave_spectrum.h"

SpectrogramWindow* CTrevaskDlg::GetSpectrogram(int nWhich) const { return pSpectrograms[nWhich].data(); }

void CTrevaskDlg::ShowSpectrogram(int nWhich)
{
    QPointer<SpectrogramWindow>& window = pSpectrograms[nWhich];
    if (!window) {
        window = new SpectrogramWindow(this);
        // The cursor linked by frequency with the window viewer of the same sound.
        if (CWaveSpectrum* viewer = nWhich == 0 ? pSynthSpectrum : nWhich == 1 ? pSpectrum1 : pSpectrum2) {
            connect(window, &SpectrogramWindow::cursorMoved, viewer, &CWaveSpectrum::SetCursorFrequency);
            connect(viewer, &CWaveSpectrum::cursorMoved, window, &SpectrogramWindow::SetCursorFrequency);
        }
        if (nWhich != 0) {
            QSlider* slider = nWhich == 1 ? Slider1 : Slider2;
            CWaveSpectrum* spectrum = nWhich == 1 ? pSpectrum1 : pSpectrum2;
            connect(window, &SpectrogramWindow::PositionChosen, this, [this, slider, spectrum](int64_t sample) {
                if (!slider->isEnabled())
                    return;
                slider->setValue(static_cast<int>(std::min<int64_t>(sample, slider->maximum())));
                FollowSlider(spectrum, slider);
            });
        }
    }
    window->setProperty("trevaskPath", QString()); // opened afresh: take the file now
    window->show();
    window->raise();
    window->activateWindow();
    SyncSpectrogram(nWhich);
}

void CTrevaskDlg::SyncSpectrogram(int nWhich)
{
    SpectrogramWindow* window = pSpectrograms[nWhich].data();
    if (!window || !window->isVisible())
        return;
    QString path, title;
    if (nWhich == 0) {
        if (SynthWave.IsOpen()) {
            path = strSynthPath;
            title = strSynthTitle;
        }
    } else {
        CWaveSpectrum* spectrum = nWhich == 1 ? pSpectrum1 : pSpectrum2;
        if (spectrum && spectrum->IsOpen()) {
            path = nWhich == 1 ? strPath1 : strPath2;
            title = nWhich == 1 ? strTitle1 : strTitle2;
        }
    }
    // The synthesised file is rewritten at the same path: every synthesis shows it again.
    if (nWhich == 0 || window->property("trevaskPath").toString() != path) {
        window->setProperty("trevaskPath", path);
        window->SetSound(path, title);
    }
    if (nWhich != 0)
        window->SetWindowMark((nWhich == 1 ? Slider1 : Slider2)->value(), pFFT->nSize);
}
