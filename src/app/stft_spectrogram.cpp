// The spectrogram of the short-time synthesis's result: a window owned by the short-time window,
// analysed with the window, length, hop and padding the result was made with, and showing each new
// result as it is written (the file may be rewritten at the same path).
#include <QFileInfo>

#include "app/stft_window.h"
#include "viewer/spectrogram_window.h"

SpectrogramWindow* StftWindow::ResultSpectrogram() const { return pResultSpectrogram.data(); }

void StftWindow::OnSpectrogram()
{
    if (strResultPath.isEmpty())
        return;
    if (!pResultSpectrogram)
        pResultSpectrogram = new SpectrogramWindow(this);
    pResultSpectrogram->show();
    pResultSpectrogram->raise();
    pResultSpectrogram->activateWindow();
    SyncSpectrogram();
}

void StftWindow::SyncSpectrogram()
{
    if (!pResultSpectrogram || !pResultSpectrogram->isVisible() || strResultPath.isEmpty())
        return;
    pResultSpectrogram->SetSound(strResultPath, QFileInfo(strResultPath).fileName());
    pResultSpectrogram->SetAnalysis(resultAnalysis);
}
