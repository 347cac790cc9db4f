// The commands of the main dialog's controls (the synthesis is in synthesis_command.cpp).
#include <QAbstractButton>
#include <QFileInfo>
#include <QLineEdit>
#include <QSlider>

#include "app/dlg_ids.h"
#include "app/prompts.h"
#include "app/trevask_dlg.h"
#include "viewer/wave_spectrum.h"

namespace {

const QString kNotPlayable = QStringLiteral("Файл недостаточно хорош для его воспроизведения!");
const QString kSpectrumCaption = QStringLiteral("Спектр (амплитудный или фазовый) сигнала - ");

struct SizeButton {
    int nId;
    int N;
};
constexpr SizeButton kSizeButtons[] = {{IDC_N64, 64},     {IDC_N256, 256},     {IDC_N1024, 1024},
                                       {IDC_N4096, 4096}, {IDC_N16384, 16384}, {IDC_N65536, 65536}};

} // namespace

void CTrevaskDlg::ConnectHandlers()
{
    auto onClick = [this](int nId, auto handler) {
        connect(static_cast<QAbstractButton*>(GetDlgItem(nId)), &QAbstractButton::clicked, this,
                handler);
    };
    onClick(IDC_OPEN1, [this] { OnOpenFile1(); });
    onClick(IDC_OPEN2, [this] { OnOpenFile2(); });
    onClick(IDC_SYNTH, [this] {
        OnSynthesize();
        LoadSynthSpectrum(false); // a shown result viewer follows the new file
    });
    onClick(IDC_PLAY1, [this] { OnPlay1(); });
    onClick(IDC_PLAY2, [this] { OnPlay2(); });
    onClick(IDC_PLAYSYNTH, [this] { OnPlaySynth(); });
    onClick(IDC_AMPL1, [this] { OnAmplSource(1); });
    onClick(IDC_AMPL2, [this] { OnAmplSource(2); });
    onClick(IDC_AMPL0, [this] { OnAmplSource(0); });
    onClick(IDC_PHASE1, [this] { OnPhaseSource(1); });
    onClick(IDC_PHASE2, [this] { OnPhaseSource(2); });
    onClick(IDC_PHASE0, [this] { OnPhaseSource(0); });
    for (const SizeButton& size : kSizeButtons)
        onClick(size.nId, [this, N = size.N] { OnFFTSize(N); });
    onClick(IDC_SHOW1, [this] { OnShowSpectrum1(); });
    onClick(IDC_SHOW2, [this] { OnShowSpectrum2(); });
    onClick(IDC_SHOWSYNTH, [this] { OnShowSynthSpectrum(); });
    onClick(IDC_INVERT, [this] { OnPhaseOptions(); });
    onClick(ID_HELP, [this] { OnHelp(); });
    connect(static_cast<QLineEdit*>(GetDlgItem(IDC_FACTOR)), &QLineEdit::textChanged, this,
            [this] { OnPhaseOptions(); });
    // The user's moves of a slider (drag, keys, clicks, wheel), not the program's settings.
    connect(Slider1, &QSlider::actionTriggered, this, [this] { FollowSlider(pSpectrum1, Slider1); });
    connect(Slider2, &QSlider::actionTriggered, this, [this] { FollowSlider(pSpectrum2, Slider2); });
}

void CTrevaskDlg::FollowSlider(CWaveSpectrum* pSpectrum, QSlider* pSlider)
{
    // During the action the slider's position is already the new one, its value not yet.
    if (pSpectrum && pSpectrum->isVisible())
        pSpectrum->AnalyseSoon(pSlider->sliderPosition());
}

void CTrevaskDlg::OnOpenFile1() { OpenFile(strPath1, strTitle1, pSpectrum1, Slider1); }

void CTrevaskDlg::OnOpenFile2() { OpenFile(strPath2, strTitle2, pSpectrum2, Slider2); }

void CTrevaskDlg::OpenFile(QString& strPath, QString& strTitle, CWaveSpectrum* pSpectrum,
                           QSlider* pSlider)
{
    const QString path = prompts.AskOpenPath(
        this, QStringLiteral("С каким звуковым файлом будем работать?"), kWavFilter);
    if (path.isEmpty()) {
        UpdateData(false);
        return;
    }
    strPath = path;
    strTitle = QFileInfo(path).completeBaseName();
    if (pSpectrum && pSpectrum->Open(strPath.toStdString())) {
        pSlider->setRange(0, pSpectrum->GetSampleCount());
        pSlider->setValue(0);
        pSlider->setEnabled(true);
        EnableDlgItem(IDC_PLAYSYNTH, false);
        UpdateData(false);
        return;
    }
    const QString text = QStringLiteral("Не удается открыть указанный Вами звуковой файл -\n") + strPath;
    strPath = kNoFileName;
    // The viewer holds no file now and shows none (it has cleared its spectrum); nothing of the
    // failed or the earlier file stays in its caption, and the slider has nothing to move.
    strTitle.clear();
    if (pSpectrum)
        pSpectrum->setWindowTitle(kSpectrumCaption);
    pSlider->setEnabled(false);
    UpdateData(false); // the path line shows at once that no file is open
    Message(text);
}

void CTrevaskDlg::OnShowSpectrum1() { ShowSpectrum(strTitle1, pSpectrum1, Slider1); }

void CTrevaskDlg::OnShowSpectrum2() { ShowSpectrum(strTitle2, pSpectrum2, Slider2); }

void CTrevaskDlg::ShowSpectrum(const QString& strTitle, CWaveSpectrum* pSpectrum, QSlider* pSlider)
{
    if (!pSpectrum)
        return;
    pSpectrum->setWindowTitle(kSpectrumCaption + strTitle);
    pSpectrum->show();
    pSpectrum->ComputeSpectrum(pSlider->value());
}

void CTrevaskDlg::OnShowSynthSpectrum()
{
    if (!pSynthSpectrum)
        return;
    pSynthSpectrum->show();
    LoadSynthSpectrum(true);
}

void CTrevaskDlg::LoadSynthSpectrum(bool bEvenHidden)
{
    if (!pSynthSpectrum || (!bEvenHidden && !pSynthSpectrum->isVisible()))
        return;
    if (SynthWave.IsOpen() && pSynthSpectrum->Open(SynthWave.GetPath())) {
        pSynthSpectrum->setWindowTitle(
            kSpectrumCaption + QFileInfo(QString::fromStdString(SynthWave.GetPath())).completeBaseName());
        pSynthSpectrum->ComputeSpectrum(0); // the file holds the N samples from frame 0
    } else {
        pSynthSpectrum->Clear();
        pSynthSpectrum->setWindowTitle(kSpectrumCaption);
    }
}

void CTrevaskDlg::ComputeSpectrum(CWaveSpectrum* pSpectrum, QSlider* pSlider)
{
    if (pSpectrum)
        pSpectrum->ComputeSpectrum(pSlider->value());
}

void CTrevaskDlg::OnPlay1() { PlayWindow(pSpectrum1, Slider1); }

void CTrevaskDlg::OnPlay2() { PlayWindow(pSpectrum2, Slider2); }

void CTrevaskDlg::PlayWindow(CWaveSpectrum* pSpectrum, QSlider* pSlider)
{
    PromptsWaitCursor wait(prompts);
    if (pSpectrum && pSpectrum->IsOpen()) {
        const int p = pSlider->value();
        pSpectrum->PlayRange(p, p + pFFT->nSize);
    } else {
        Message(kNotPlayable);
    }
}

void CTrevaskDlg::OnPlaySynth()
{
    PromptsWaitCursor wait(prompts);
    if (SynthWave.IsOpen())
        SynthWave.PlayRange(0, pFFT->nSize);
    else
        Message(kNotPlayable);
}

void CTrevaskDlg::OnAmplSource(int nSource)
{
    nAmplSource = nSource;
    EnableDlgItem(IDC_PLAYSYNTH, false);
}

void CTrevaskDlg::OnPhaseSource(int nSource)
{
    nPhaseSource = nSource;
    EnableDlgItem(IDC_PLAYSYNTH, false);
}

void CTrevaskDlg::OnFFTSize(int N)
{
    pFFT->nSize = N;
    Slider1->setSingleStep(N >> 4);
    Slider2->setPageStep(N >> 1);
    EnableDlgItem(IDC_PLAYSYNTH, false);
    ComputeSpectrum(pSpectrum1, Slider1);
    ComputeSpectrum(pSpectrum2, Slider2);
    if (pSynthSpectrum)
        pSynthSpectrum->ComputeSpectrum(0);
}

void CTrevaskDlg::OnPhaseOptions()
{
    if (nTransferDepth > 0)
        return; // a change made by a transfer is no user's choice
    EnableDlgItem(IDC_PLAYSYNTH, false);
    UpdateData(true);
}
