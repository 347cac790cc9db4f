// The button that opens the short-time synthesis window on the dialog's two files.
#include <algorithm>

#include <QScreen>

#include "app/prompts.h"
#include "app/stft_window.h"
#include "app/trevask_dlg.h"
#include "viewer/wave_spectrum.h"

void CTrevaskDlg::OnShortTimeSynthesis()
{
    if (!pStftWindow) {
        // The window asks for the files each time it needs them: they may change while it is open.
        auto files = [this] {
            StftSources s;
            if (pSpectrum1 && pSpectrum1->IsOpen()) {
                s.path1 = QString::fromStdString(pSpectrum1->GetPath());
                s.nRate1 = pSpectrum1->GetSampleRate();
                s.nFrames1 = pSpectrum1->GetSampleCount();
            }
            if (pSpectrum2 && pSpectrum2->IsOpen()) {
                s.path2 = QString::fromStdString(pSpectrum2->GetPath());
                s.nRate2 = pSpectrum2->GetSampleRate();
            }
            return s;
        };
        pStftWindow = new StftWindow(files, prompts, *player, this);
        pStftWindow->setWindowIcon(hIcon);
        // First shown over the middle of the dialog, wholly on the screen.
        pStftWindow->adjustSize();
        QRect place(QPoint(), pStftWindow->size());
        place.moveCenter(frameGeometry().center());
        if (const QScreen* s = screen()) {
            const QRect room = s->availableGeometry();
            place.moveLeft(std::clamp(place.left(), room.left(), std::max(room.left(), room.right() - place.width())));
            place.moveTop(std::clamp(place.top(), room.top(), std::max(room.top(), room.bottom() - place.height())));
        }
        pStftWindow->move(place.topLeft());
    }
    pStftWindow->show();
    pStftWindow->raise();
    pStftWindow->activateWindow();
}

StftWindow* CTrevaskDlg::GetStftWindow() const { return pStftWindow; }
