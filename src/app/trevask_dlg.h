// CTrevaskDlg: the program's main window (template 102). It holds every choice of a synthesis
// (sources, N, phase options), owns the two spectrum viewers (each also the sound file it shows),
// the synthesised file and the output buffer, and carries out the commands of its controls.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QString>

#include "app/help_window.h"
#include "engine/xfft.h"
#include "sound/xwave.h"

class CWaveSpectrum;
class SynthesisPipeline;

class IPrompts;
class QSlider;

// The placeholder of every path line that holds no file.
inline const QString kNoFileName = QStringLiteral("Имя файла не задано");

class CTrevaskDlg : public QDialog {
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
    // values. Control notifications are ignored while a transfer runs.
    bool UpdateData(bool bSaveAndValidate = true);

    // System commands: 0x100 .. 0x10F open the About box; others are ignored.
    void OnSysCommand(int nID);

    // The trevask-cli command that makes the synthesis of the current files, positions and
    // settings (the output named as the synthesis would propose); empty unless both files are open.
    QString SynthCommandLine() const;
    // Copies SynthCommandLine() to the clipboard (the context menu's item).
    void OnCopySynthCommand();

    // The help window opened by "?" (null until first opened).
    HelpWindow* GetHelpWindow() const { return pHelp; }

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

    // Members, in the order of the dialog's data.
    QString strTitle1;
    QString strTitle2;
    QString strSynthTitle;
    CXWave SynthWave;
    CWaveSpectrum* pSpectrum1 = nullptr; // child window of the dialog, or null
    CWaveSpectrum* pSpectrum2 = nullptr;
    // Viewer of the synthesised file (button 1032), or null.
    CWaveSpectrum* pSynthSpectrum = nullptr;
    std::unique_ptr<int16_t[]> pOutSamples; // kMaxFFTSize samples, or null
    int nAmplSource = 1;  // 1 first file, 2 second file, 0 flat
    int nPhaseSource = 1; // 1 first file, 2 second file, 0 zero
    CXFFT* pFFT = nullptr;
    QSlider* Slider2 = nullptr; // trackbar 1027: window start in the second file, frames
    QSlider* Slider1 = nullptr; // trackbar 1028: window start in the first file, frames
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
    void changeEvent(QEvent* event) override;

private:
    void CreateControls();
    void ApplyLayout();
    void ConnectHandlers();
    bool OnInitDialog();
    bool DoDataExchange(bool bSaveAndValidate);
    void OpenFile(QString& strPath, QString& strTitle, CWaveSpectrum* pSpectrum, QSlider* pSlider);
    void ShowSpectrum(const QString& strTitle, CWaveSpectrum* pSpectrum, QSlider* pSlider);
    void PlayWindow(CWaveSpectrum* pSpectrum, QSlider* pSlider);
    void ComputeSpectrum(CWaveSpectrum* pSpectrum, QSlider* pSlider);
    // Loads the file that SynthWave holds into the result's viewer and analyses it (with no file
    // there the viewer is cleared); only while that viewer is shown unless bEvenHidden.
    void LoadSynthSpectrum(bool bEvenHidden);
    // While the viewer is shown, a moved slider analyses its window again (merged per frame).
    void FollowSlider(CWaveSpectrum* pSpectrum, QSlider* pSlider);
    void EnableDlgItem(int nId, bool bEnable);
    void Message(const QString& text);

    IPrompts& prompts;
    std::map<int, QWidget*> controls;   // by resource id
    std::vector<QWidget*> templateOrder; // every control, in template order
    int nTransferDepth = 0;             // > 0 while UpdateData runs
    QPointer<HelpWindow> pHelp;
    std::unique_ptr<SynthesisPipeline> pSynthesis; // made at the first synthesis
};
