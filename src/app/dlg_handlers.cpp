// The commands of the main dialog's controls (the synthesis is in dlg_synthesize.cpp).
#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QSlider>

#include "app/background_player.h"
#include "app/path_label.h"
#include "app/dlg_ids.h"
#include "app/wave_overview.h"
#include "app/prompts.h"
#include "app/recent_files.h"
#include "app/trevask_dlg.h"
#include "core/messages.h"
#include "viewer/wave_spectrum.h"

namespace {

QString NotPlayableText() { return CTrevaskDlg::tr("Файл недостаточно хорош для его воспроизведения!"); }
QString SpectrumCaptionText() { return CTrevaskDlg::tr("Спектр (амплитудный или фазовый) сигнала - "); }

// The widest a recent file's folder is shown in the open buttons' menu, in pixels.
constexpr int kRecentFolderWidth = 320;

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
    for (int i = 0; i < kFftSizeCount; ++i)
        onClick(kSizeButtonIds[i], [this, N = kFftSizes[i]] { OnFFTSize(N); });
    onClick(IDC_SHOW1, [this] { OnShowSpectrum1(); });
    onClick(IDC_SHOW2, [this] { OnShowSpectrum2(); });
    onClick(IDC_SHOWSYNTH, [this] { OnShowSynthSpectrum(); });
    onClick(IDC_INVERT, [this] { OnPhaseOptions(); });
    onClick(ID_HELP, [this] { OnHelp(); });
    // F1 anywhere in the dialog opens the same help as "?".
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    helpKey->setContext(Qt::WindowShortcut);
    connect(helpKey, &QShortcut::activated, this, [this] { OnHelp(); });
    connect(static_cast<QAbstractButton*>(pStftButton), &QAbstractButton::clicked, this, [this] { OnShortTimeSynthesis(); });
    connect(static_cast<QLineEdit*>(GetDlgItem(IDC_FACTOR)), &QLineEdit::textChanged, this,
            [this] { OnPhaseOptions(); });
    // The user's moves of a slider (drag, keys, clicks, wheel), not the program's settings.
    connect(Slider1, &QSlider::actionTriggered, this, [this] { FollowSlider(pSpectrum1, Slider1); });
    connect(Slider2, &QSlider::actionTriggered, this, [this] { FollowSlider(pSpectrum2, Slider2); });
    for (int nFile : {1, 2}) {
        QSlider* slider = nFile == 1 ? Slider1 : Slider2;
        WaveOverview* overview = nFile == 1 ? pOverview1 : pOverview2;
        connect(slider, &QSlider::valueChanged, this, [this, nFile] {
            UpdateWindowInfo(nFile);
            NoteSession();
        });
        connect(overview, &WaveOverview::positionRequested, this, [slider](int64_t frame) {
            if (slider->isEnabled())
                slider->setValue(static_cast<int>(frame));
        });
    }
    for (int nFile : {1, 2}) {
        QWidget* open = GetDlgItem(nFile == 1 ? IDC_OPEN1 : IDC_OPEN2);
        open->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(open, &QWidget::customContextMenuRequested, this, [this, open, nFile](const QPoint& pos) {
            ShowRecentMenu(nFile, open->mapToGlobal(pos));
        });
    }
    connect(player, &BackgroundPlayer::finished, this, [this](int nButton) { OnPlayFinished(nButton); });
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
        this, tr("С каким звуковым файлом будем работать?"), SoundFilterText(), recent->LastFolder());
    if (path.isEmpty()) {
        UpdateData(false);
        return;
    }
    OpenChosen(path, strPath, strTitle, pSpectrum, pSlider);
}

void CTrevaskDlg::OpenPath(int nFile, const QString& path)
{
    if (nFile == 1)
        OpenChosen(path, strPath1, strTitle1, pSpectrum1, Slider1);
    else
        OpenChosen(path, strPath2, strTitle2, pSpectrum2, Slider2);
}

void CTrevaskDlg::ShowRecentMenu(int nFile, const QPoint& globalPos)
{
    QMenu menu(this);
    const QStringList files = recent->Files();
    const QFontMetrics fm(menu.font());
    bool bAny = false;
    for (const QString& file : files) {
        // A file that is gone is not offered; the others name their folder too, shortened in its
        // middle, so that files of one name in different folders can be told apart.
        const QFileInfo info(file);
        if (!info.exists())
            continue;
        const QString folder = ElidePath(QDir::toNativeSeparators(info.absolutePath()), kRecentFolderWidth,
                                         [&fm](const QString& t) { return fm.horizontalAdvance(t); });
        QString text = info.fileName() + QStringLiteral("   ") + folder;
        text.replace(QLatin1Char('&'), QStringLiteral("&&")); // no shortcut letters in a path
        QAction* action = menu.addAction(text);
        action->setData(file);
        action->setToolTip(file);
        action->setStatusTip(file);
        bAny = true;
    }
    if (!bAny)
        menu.addAction(tr("Нет недавно открытых файлов"))->setEnabled(false);
    menu.addSeparator();
    QAction* restore = menu.addAction(tr("Восстановить последний сеанс"));
    restore->setEnabled(HasLastSession());
    menu.setToolTipsVisible(true);
    QAction* chosen = menu.exec(globalPos);
    if (chosen == restore)
        OnRestoreSession();
    else if (chosen && chosen->data().isValid())
        OpenPath(nFile, chosen->data().toString());
}

void CTrevaskDlg::OpenChosen(const QString& path, QString& strPath, QString& strTitle,
                             CWaveSpectrum* pSpectrum, QSlider* pSlider)
{
    strPath = path;
    strTitle = QFileInfo(path).completeBaseName();
    const int nFile = pSlider == Slider1 ? 1 : 2;
    WaveOverview* overview = nFile == 1 ? pOverview1 : pOverview2;
    if (pSpectrum && pSpectrum->Open(strPath.toStdString())) {
        pSlider->setRange(0, pSpectrum->GetSampleCount());
        pSlider->setValue(0);
        pSlider->setEnabled(true);
        EnableDlgItem(IDC_PLAYSYNTH, false);
        UpdateData(false);
        overview->SetFile(strPath, pSpectrum->GetSampleCount(), pSpectrum->GetSampleRate());
        UpdateWindowInfo(nFile);
        recent->Opened(path);
        // A shown viewer shows the new file at once, under its title; a hidden one is analysed
        // when it is shown.
        if (pSpectrum->isVisible()) {
            pSpectrum->setWindowTitle(SpectrumCaptionText() + strTitle);
            pSpectrum->ComputeSpectrum(pSlider->value());
        }
        NoteSession();
        return;
    }
    recent->Chosen(path);
    overview->Clear();
    const QString text = tr("Не удается открыть указанный Вами звуковой файл -\n") + strPath;
    strPath = NoFileNameText();
    // The viewer holds no file now and shows none (it has cleared its spectrum); nothing of the
    // failed or the earlier file stays in its caption, and the slider has nothing to move.
    strTitle.clear();
    if (pSpectrum)
        pSpectrum->setWindowTitle(SpectrumCaptionText());
    pSlider->setEnabled(false);
    UpdateWindowInfo(nFile);
    UpdateData(false); // the path line shows at once that no file is open
    NoteSession();
    Message(text);
}

void CTrevaskDlg::OnShowSpectrum1() { ShowSpectrum(strTitle1, pSpectrum1, Slider1); }

void CTrevaskDlg::OnShowSpectrum2() { ShowSpectrum(strTitle2, pSpectrum2, Slider2); }

void CTrevaskDlg::ShowSpectrum(const QString& strTitle, CWaveSpectrum* pSpectrum, QSlider* pSlider)
{
    if (!pSpectrum)
        return;
    pSpectrum->setWindowTitle(SpectrumCaptionText() + strTitle);
    ShowViewer(pSpectrum);
    pSpectrum->ComputeSpectrum(pSlider->value());
}

void CTrevaskDlg::ShowViewer(CWaveSpectrum* pSpectrum)
{
    // A minimised viewer is brought back as it was (normal or maximised), and in front; the focus
    // stays in the dialog.
    const bool bShown = pSpectrum->isVisible(); // a window shown afresh comes in front anyway
    if (pSpectrum->isMinimized())
        pSpectrum->setWindowState(pSpectrum->windowState() & ~Qt::WindowMinimized);
    pSpectrum->show();
    if (bShown)
        pSpectrum->raise();
}

void CTrevaskDlg::OnShowSynthSpectrum()
{
    if (!pSynthSpectrum)
        return;
    ShowViewer(pSynthSpectrum);
    LoadSynthSpectrum(true);
}

void CTrevaskDlg::LoadSynthSpectrum(bool bEvenHidden)
{
    if (!pSynthSpectrum || (!bEvenHidden && !pSynthSpectrum->isVisible()))
        return;
    if (bResultNotWritten) {
        // Not the earlier result as if it were the new one.
        pSynthSpectrum->Clear(QString::fromStdString(Text(Msg::ResultNotWritten)));
        pSynthSpectrum->setWindowTitle(SpectrumCaptionText() + NoFileNameText());
        return;
    }
    if (SynthWave.IsOpen() && pSynthSpectrum->Open(SynthWave.GetPath())) {
        pSynthSpectrum->setWindowTitle(
            SpectrumCaptionText() + QFileInfo(QString::fromStdString(SynthWave.GetPath())).completeBaseName());
        pSynthSpectrum->ComputeSpectrum(0); // the file holds the N samples from frame 0
    } else {
        pSynthSpectrum->Clear();
        pSynthSpectrum->setWindowTitle(SpectrumCaptionText() + NoFileNameText());
    }
}

void CTrevaskDlg::ComputeSpectrum(CWaveSpectrum* pSpectrum, QSlider* pSlider)
{
    if (pSpectrum)
        pSpectrum->ComputeSpectrum(pSlider->value());
}

void CTrevaskDlg::OnPlay1() { PlayWindow(IDC_PLAY1, pSpectrum1, Slider1); }

void CTrevaskDlg::OnPlay2() { PlayWindow(IDC_PLAY2, pSpectrum2, Slider2); }

bool CTrevaskDlg::StopIfPlaying(int nButton)
{
    const bool bSelf = player->PlayingTag() == nButton;
    player->Stop();
    return bSelf;
}

void CTrevaskDlg::PlayWindow(int nButton, CWaveSpectrum* pSpectrum, QSlider* pSlider)
{
    if (StopIfPlaying(nButton))
        return;
    WaitCursorScope wait; // only while the play starts: the sound plays in the background
    if (pSpectrum && pSpectrum->IsOpen()) {
        const int p = pSlider->value();
        player->Play(pSpectrum->Wave.GetPlaySource(), p, p + pFFT->nSize, nButton, pSpectrum->Wave.bShowMessages);
        static_cast<QAbstractButton*>(GetDlgItem(nButton))->setText(tr("Остановить"));
    } else {
        Message(NotPlayableText());
    }
}

void CTrevaskDlg::OnPlaySynth()
{
    if (StopIfPlaying(IDC_PLAYSYNTH))
        return;
    WaitCursorScope wait;
    if (SynthWave.IsOpen()) {
        player->Play(SynthWave.GetPlaySource(), 0, pFFT->nSize, IDC_PLAYSYNTH, SynthWave.bShowMessages);
        static_cast<QAbstractButton*>(GetDlgItem(IDC_PLAYSYNTH))->setText(tr("Остановить"));
    } else {
        Message(NotPlayableText());
    }
}

void CTrevaskDlg::OnPlayFinished(int nButton)
{
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(nButton)))
        button->setText(tr("Воспроизвести"));
}

void CTrevaskDlg::OnAmplSource(int nSource)
{
    nAmplSource = nSource;
    EnableDlgItem(IDC_PLAYSYNTH, false);
    NoteSession();
}

void CTrevaskDlg::OnPhaseSource(int nSource)
{
    nPhaseSource = nSource;
    EnableDlgItem(IDC_PLAYSYNTH, false);
    NoteSession();
}

void CTrevaskDlg::OnFFTSize(int N)
{
    pFFT->nSize = N;
    Slider1->setSingleStep(N >> 4);
    Slider2->setPageStep(N >> 1);
    SetRemainingSliderSteps(N);
    EnableDlgItem(IDC_PLAYSYNTH, false);
    ComputeSpectrum(pSpectrum1, Slider1);
    ComputeSpectrum(pSpectrum2, Slider2);
    if (pSynthSpectrum)
        pSynthSpectrum->ComputeSpectrum(0);
    UpdateWindowInfo(1);
    UpdateWindowInfo(2);
    NoteSession();
}

void CTrevaskDlg::UpdateWindowInfo(int nFile)
{
    CWaveSpectrum* pSpectrum = nFile == 1 ? pSpectrum1 : pSpectrum2;
    QSlider* pSlider = nFile == 1 ? Slider1 : Slider2;
    WaveOverview* overview = nFile == 1 ? pOverview1 : pOverview2;
    QLabel* info = nFile == 1 ? pInfo1 : pInfo2;
    overview->setEnabled(pSlider->isEnabled());
    SyncSpectrogram(nFile);
    if (!pSpectrum || !pSpectrum->IsOpen()) {
        info->clear();
        return;
    }
    const WaveFormatEx& format = pSpectrum->Wave.GetFormat();
    const WindowInfo window{pSlider->value(),
                            pFFT->nSize,
                            pSpectrum->GetSampleCount(),
                            pSpectrum->GetSampleRate(),
                            format.nChannels,
                            format.wBitsPerSample,
                            QString::fromStdString(pSpectrum->Wave.SndfileNames().shortName)};
    overview->SetWindow(window.nPos, window.nLength);
    info->setText(WindowInfoText(window));
}

void CTrevaskDlg::SetRemainingSliderSteps(int N)
{
    // The steps of each slider that the size buttons do not set are given the same values as the
    // other slider's, so that a click beside the thumb, an arrow key or the wheel moves either
    // slider visibly.
    Slider1->setPageStep(N >> 1);
    Slider2->setSingleStep(N >> 4);
}

void CTrevaskDlg::OnPhaseOptions()
{
    if (nTransferDepth > 0)
        return; // a change made by a transfer is no user's choice
    EnableDlgItem(IDC_PLAYSYNTH, false);
    // Text that can still become a number is not yet an error: the factor keeps its value.
    bTolerateIncomplete = true;
    UpdateData(true);
    bTolerateIncomplete = false;
    NoteSession();
}
