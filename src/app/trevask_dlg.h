// CTrevaskDlg: the program's main window. It holds every choice of a synthesis
// (sources, N, phase options), owns the two spectrum viewers (each also the sound file it shows),
// the synthesised file and the output buffer, and carries out the commands of its controls.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QString>

#include "app/help_window.h"
#include "app/last_session.h"
#include "engine/xfft.h"
#include "sound/xwave.h"
#include "viewer/owned_window_place.h"

class CWaveSpectrum;
class SynthesisPipeline;
class StftWindow;

class BackgroundPlayer;
class QButtonGroup;
class QLabel;
class QScrollBar;
class QSettings;
class RecentFiles;
class WaveOverview;
class SpectrogramWindow;
class IPrompts;
class QSlider;

// The placeholder of every path line that holds no file, as written (kNoFileName) and in the user's
// language (NoFileNameText()).
inline const QString kNoFileName = QStringLiteral("Имя файла не задано");
QString NoFileNameText();

class CTrevaskDlg : public QDialog, public placement::CoverableOwner {
    Q_OBJECT

public:
    // pFFT: the program's engine (not owned; its nSize is the one N of the program). prompts: the
    // file dialogs, messages and wait cursor (not owned). Builds the controls and initialises the
    // dialog: both viewers hidden, the output buffer, the start state of the controls.
    CTrevaskDlg(CXFFT* pFFT, IPrompts& prompts, QWidget* parent = nullptr);
    ~CTrevaskDlg() override;

    // Control by its resource id; null for an id the dialog does not have.
    QWidget* GetDlgItem(int nId) const;

    // Data exchange: false shows the members in the controls, true reads the controls back.
    // A read back fails (false) when the edit holds no number: a message asks for one and the edit
    // gets the focus with its whole text selected; fPhaseFactor and bInvertPhase then keep their
    // values. A read back after a change of the edit's text treats text that can still become a
    // number ("", "-", "1e", see IsIncompleteNumber) as no change of the factor instead. Control
    // notifications are ignored while a transfer runs.
    bool UpdateData(bool bSaveAndValidate = true);

    // System commands: 0x100 .. 0x10F open the About box; others are ignored.
    void OnSysCommand(int nID);

    // The trevask-cli command that makes the synthesis of the current files, positions and
    // settings, its output the file the last synthesis wrote (before any, the name the synthesis
    // would propose); empty unless a synthesis could run (both files open, at one sample rate).
    QString SynthCommandLine() const;
    // Copies SynthCommandLine() to the clipboard (the context menu's item).
    void OnCopySynthCommand();
    // The viewers may cover the synthesised file's box, from its top to the dialog's bottom edge,
    // where the screen has no room beside the dialog: while a window's spectrum is looked at, the
    // files' boxes (slider, overview, position), N and the phase factor stay in sight.
    int CoverableBottom() const override;
    // Fits the dialog into room (pixels; an invalid size means no limit): when the whole dialog
    // does not fit, it takes the room and scroll bars move its controls, and a control that gets
    // the focus is scrolled into view.
    void FitToRoom(const QSize& room);
    // The size of the whole dialog, without scroll bars.
    QSize FullSize() const { return fullSize; }

    // The sound playing in the background (started by the play buttons).
    BackgroundPlayer& Player() const { return *player; }

    // Opens (or raises) the spectrogram window of file 1 or 2, or of the synthesised file (0).
    void ShowSpectrogram(int nWhich);
    // That window, or null while it was never opened.
    SpectrogramWindow* GetSpectrogram(int nWhich) const;
    // The help window opened by "?" (null until first opened).
    HelpWindow* GetHelpWindow() const { return pHelp; }
    // The short-time synthesis window opened by its button (null until first opened).
    StftWindow* GetStftWindow() const;

    // Command handlers, one per control and notification.
    void OnOpenFile1();
    void OnOpenFile2();
    void OnSynthesize();
    void OnPlay1();
    void OnPlay2();
    void OnPlaySynth();
    void OnAmplSource(int nSource);
    void OnPhaseSource(int nSource);
    void OnFFTSize(int N);
    void OnShowSpectrum1();
    void OnShowSpectrum2();
    void OnShowSynthSpectrum();
    void OnPhaseOptions();
    void OnOK();
    void OnHelp();
    void OnShortTimeSynthesis(); // opens the short-time synthesis window on the two files
    // Brings back the session the last run left: both files at their positions, N, the sources, the
    // factor and the inversion (the recent-files menu's item). Nothing when there is none.
    void OnRestoreSession();
    bool HasLastSession() const { return lastSession.has_value(); }

    // Members, in the order of the dialog's data.
    QString strTitle1;
    QString strTitle2;
    QString strSynthTitle;
    CXWave SynthWave;
    CWaveSpectrum* pSpectrum1 = nullptr; // child window of the dialog, or null
    CWaveSpectrum* pSpectrum2 = nullptr;
    // Viewer of the synthesised file (the "Показать спектр" button under the result's play button), or null.
    CWaveSpectrum* pSynthSpectrum = nullptr;
    std::unique_ptr<int16_t[]> pOutSamples; // kMaxFFTSize samples, or null
    int nAmplSource = 1;  // 1 first file, 2 second file, 0 flat
    int nPhaseSource = 1; // 1 first file, 2 second file, 0 zero
    CXFFT* pFFT = nullptr;
    QSlider* Slider2 = nullptr; // trackbar 1027: window start in the second file, frames
    QSlider* Slider1 = nullptr; // trackbar 1028: window start in the first file, frames
    WaveOverview* pOverview1 = nullptr; // the whole first file, its window highlighted
    WaveOverview* pOverview2 = nullptr;
    QLabel* pInfo1 = nullptr; // position, window length and format of the first file
    QLabel* pInfo2 = nullptr;
    QString strPath1;
    QString strPath2;
    QString strSynthPath;
    float fPhaseFactor = 0.0f;
    int bInvertPhase = 0;
    QIcon hIcon;
    // The help file: the executable's path with the extension ".html".
    QString strHelpFile;

protected:
    // Opens the synthesised file at path in SynthWave for playback; true on success. Virtual so
    // that tests can make the reopen fail.
    virtual bool ReopenSynthWave(const QString& path);

    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A file dropped on a file's group opens there as its "Открыть файл" button would open it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override; // also stops the sound

private:
    // Brings a shown spectrogram window up to date with its file and analysis window.
    void SyncSpectrogram(int nWhich);
    QPointer<SpectrogramWindow> pSpectrograms[3];

    void CreateControls();
    void ApplyLayout();
    void PlaceControls();
    void ScrollIntoView(QWidget* w);
    void ConnectHandlers();
    bool OnInitDialog();
    bool DoDataExchange(bool bSaveAndValidate);
    void OpenFile(QString& strPath, QString& strTitle, CWaveSpectrum* pSpectrum, QSlider* pSlider);
    // Opens path (chosen, dropped or recent) as file 1 or 2: the steps of the open button after
    // its file dialog.
    void OpenPath(int nFile, const QString& path);
    void OpenChosen(const QString& path, QString& strPath, QString& strTitle,
                    CWaveSpectrum* pSpectrum, QSlider* pSlider);
    // The file (1 or 2) whose group lies under pos (dialog coordinates); 0 for none.
    int FileGroupAt(const QPoint& pos) const;
    // The button's menu of recent files.
    void ShowRecentMenu(int nFile, const QPoint& globalPos);
    void ShowSpectrum(const QString& strTitle, CWaveSpectrum* pSpectrum, QSlider* pSlider);
    // Shows a viewer: restored if minimised, raised.
    void ShowViewer(CWaveSpectrum* pSpectrum);
    void PlayWindow(int nButton, CWaveSpectrum* pSpectrum, QSlider* pSlider);
    // Starts a play for button nButton, or stops the one it started (the button then reads as a
    // stop button); any other play stops first.
    bool StopIfPlaying(int nButton);
    void OnPlayFinished(int nButton);
    void ComputeSpectrum(CWaveSpectrum* pSpectrum, QSlider* pSlider);
    // Loads the file that SynthWave holds into the result's viewer and analyses it (with no file
    // there the viewer is cleared); only while that viewer is shown unless bEvenHidden.
    void LoadSynthSpectrum(bool bEvenHidden);
    // While the viewer is shown, a moved slider analyses its window again (merged per frame).
    void FollowSlider(CWaveSpectrum* pSpectrum, QSlider* pSlider);
    void EnableDlgItem(int nId, bool bEnable);
    // Slider1's page step and Slider2's arrow step, which the size buttons leave: N/2 and N/16.
    void SetRemainingSliderSteps(int N);
    // Each radio group is one tab stop, at its pressed button.
    void UpdateRadioTabStops();
    // The overview's window and the information line of file 1 or 2, after a change of the
    // slider, of N or of the file.
    void UpdateWindowInfo(int nFile);
    void Message(const QString& text);
    // The files, positions, N and choices the dialog holds now.
    DialogSession CurrentSession() const;
    // Saves CurrentSession() for the next run while a file is open (not midway through a restore).
    void NoteSession();

    IPrompts& prompts;
    BackgroundPlayer* player; // child of the dialog
    std::map<int, QWidget*> controls;   // by resource id
    std::vector<QWidget*> templateOrder; // every control, in template order
    int nTransferDepth = 0;             // > 0 while UpdateData runs
    bool bTolerateIncomplete = false;   // a read back keeps the factor for incomplete text
    QPointer<HelpWindow> pHelp;
    QPointer<StftWindow> pStftWindow;
    QWidget* pStftButton = nullptr; // beside the result's controls: opens pStftWindow
    std::unique_ptr<SynthesisPipeline> pSynthesis; // made at the first synthesis
    bool bResultNotWritten = false; // the last synthesis was given a file but wrote none
    std::vector<QButtonGroup*> radioGroups;
    QScrollBar* pHScroll = nullptr;
    QScrollBar* pVScroll = nullptr;
    QPoint scrollOffset; // pixels of the whole dialog scrolled out at the left and the top
    QSize fullSize;
    QSize roomLimit;
    QWidget* pGroup1 = nullptr; // the group boxes of the two files
    QWidget* pGroup2 = nullptr;
    QWidget* pGroupResult = nullptr; // the group box of the synthesised file
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<RecentFiles> recent;
    std::optional<DialogSession> lastSession; // read before this run saves its own
    bool bRestoringSession = false;
};
