// The dialog's session: saved whenever a choice, a file or a position changes, restored on request.
#include <algorithm>

#include <QPushButton>
#include <QSettings>
#include <QSlider>

#include "app/dlg_ids.h"
#include "app/trevask_dlg.h"
#include "viewer/wave_spectrum.h"

namespace {

int AmplButton(int nSource) { return nSource == 1 ? IDC_AMPL1 : nSource == 2 ? IDC_AMPL2 : IDC_AMPL0; }
int PhaseButton(int nSource) { return nSource == 1 ? IDC_PHASE1 : nSource == 2 ? IDC_PHASE2 : IDC_PHASE0; }

} // namespace

DialogSession CTrevaskDlg::CurrentSession() const
{
    DialogSession session;
    if (pSpectrum1 && pSpectrum1->IsOpen()) {
        session.path1 = strPath1;
        session.nPos1 = Slider1->value();
    }
    if (pSpectrum2 && pSpectrum2->IsOpen()) {
        session.path2 = strPath2;
        session.nPos2 = Slider2->value();
    }
    session.nSize = pFFT->nSize;
    session.nAmplSource = nAmplSource;
    session.nPhaseSource = nPhaseSource;
    session.fPhaseFactor = fPhaseFactor;
    session.bInvertPhase = bInvertPhase != 0;
    return session;
}

void CTrevaskDlg::NoteSession()
{
    if (bRestoringSession || !settings)
        return;
    const DialogSession session = CurrentSession();
    if (session.path1.isEmpty() && session.path2.isEmpty())
        return; // the empty start leaves the last run's session alone
    SaveSession(*settings, session);
}

void CTrevaskDlg::OnRestoreSession()
{
    if (!lastSession)
        return;
    const DialogSession session = *lastSession;
    bRestoringSession = true;
    for (int nFile : {1, 2}) {
        const QString& path = nFile == 1 ? session.path1 : session.path2;
        if (path.isEmpty())
            continue;
        OpenPath(nFile, path); // a file that does not open says so, as a chosen one does
        QSlider* slider = nFile == 1 ? Slider1 : Slider2;
        if (slider->isEnabled())
            slider->setValue(std::min(nFile == 1 ? session.nPos1 : session.nPos2, slider->maximum()));
    }
    for (int i = 0; i < kFftSizeCount; ++i)
        if (kFftSizes[i] == session.nSize)
            static_cast<QPushButton*>(GetDlgItem(kSizeButtonIds[i]))->setChecked(true);
    static_cast<QPushButton*>(GetDlgItem(AmplButton(session.nAmplSource)))->setChecked(true);
    static_cast<QPushButton*>(GetDlgItem(PhaseButton(session.nPhaseSource)))->setChecked(true);
    OnAmplSource(session.nAmplSource);
    OnPhaseSource(session.nPhaseSource);
    fPhaseFactor = session.fPhaseFactor;
    bInvertPhase = session.bInvertPhase ? 1 : 0;
    UpdateData(false);
    UpdateRadioTabStops();
    OnFFTSize(session.nSize); // also analyses the shown viewers at the restored positions
    bRestoringSession = false;
    NoteSession();
}
