// The window of the whole-sound short-time synthesis, opened from the main dialog: it takes the
// dialog's two open files, lets the user choose the window (shape and its parameter, length in
// milliseconds, hop, zero padding), the modification, the seed, an optional noise level and the
// scaling, and runs the core's synthesis (core/stft_synthesis.h) on a thread of its own, with a
// progress bar and a cancel button. The result is saved where the user says, drawn as a waveform
// overview and played through the dialog's background player; its spectrogram opens in a window of
// its own that follows each new result.
//
// Every rule about the parameters is the core's: the words of the hop and the rounding of a length
// in milliseconds (core/stft_recipe.h), the checks and their texts (CheckStftParameters,
// StftStatusText), so a file made here is the file `trevask-cli stft` makes from the same words.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "viewer/background_work.h"

#include "app/background_player.h"
#include "sound/user_notice.h"
#include "core/spectrogram.h"
#include "core/stft_synthesis.h"

class IPrompts;
class PathLabel;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class SpectrogramWindow;
class WaveOverview;

// The dialog's two files as the window sees them when it needs them: an empty path holds no file.
struct StftSources {
    QString path1;
    QString path2;
    uint32_t nRate1 = 0;
    uint32_t nRate2 = 0;
    int64_t nFrames1 = 0;
};

// The tag of the window's plays in the shared background player (no control id of the dialog).
inline constexpr int kStftPlayTag = 0x130;

class StftWindow : public QWidget {
    Q_OBJECT

public:
    // sources: asked for the files whenever the window needs them. prompts, player: the dialog's
    // (not owned; they outlive the window). The window is a top-level window owned by parent.
    StftWindow(std::function<StftSources()> sources, IPrompts& prompts, BackgroundPlayer& player,
               QWidget* parent);
    ~StftWindow() override; // cancels a running synthesis and waits for its thread

    // The request that the controls describe for the current files, without its output; nothing,
    // with the text to show in error, when they describe none (a file missing, different rates, a
    // seed that is no number, parameters the core refuses).
    std::optional<StftRequest> RequestFromControls(QString& error) const;

    // "Синтезировать": checks, asks where to save, starts the synthesis in the background.
    void OnSynthesise();
    // Asks a running synthesis to stop; it ends without a file.
    void OnCancel();
    // Plays the result, or stops it when it plays.
    void OnPlay();
    // Opens the spectrogram window of the result, analysed as the result was made.
    void OnSpectrogram();
    // The result's spectrogram window; null before it was first opened.
    SpectrogramWindow* ResultSpectrogram() const;

    bool IsRunning() const { return pWork->IsRunning(); }
    // The file written by the last synthesis that completed (empty before the first).
    const QString& ResultPath() const { return strResultPath; }

    // The controls, for the dialog's tests.
    QComboBox* pMode = nullptr;
    QComboBox* pShape = nullptr;
    QLabel* pParamLabel = nullptr;
    QDoubleSpinBox* pParam = nullptr;
    QDoubleSpinBox* pLengthMs = nullptr;
    QLabel* pLengthInfo = nullptr;
    QComboBox* pHop = nullptr;
    QComboBox* pPad = nullptr;
    QLineEdit* pSeed = nullptr;
    QCheckBox* pNoise = nullptr;
    QDoubleSpinBox* pSnr = nullptr;
    QComboBox* pScale = nullptr;
    QPushButton* pSynth = nullptr;
    QPushButton* pCancel = nullptr;
    QProgressBar* pProgress = nullptr;
    PathLabel* pResultPath = nullptr;
    WaveOverview* pOverview = nullptr;
    QLabel* pResultInfo = nullptr;
    QPushButton* pPlay = nullptr;
    QPushButton* pSpectrogram = nullptr;

signals:
    // A synthesis has ended (written, refused, failed or cancelled), after its texts were shown.
    void synthesisEnded(StftStatus status);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Job; // what one synthesis shares with its thread

    void CreateControls();
    void OnShapeChanged();
    void UpdateLengthInfo();
    void SetRunning(bool bRunning);
    void Finish(const std::shared_ptr<Job>& job);
    void OnPlayFinished(int nTag);
    QString ProposedPath(const StftRequest& request) const;
    // CheckStftParameters of r on another thread while this one keeps painting.
    StftStatus CheckAwayFromTheInterface(const StftRequest& r) const;
    // A refusal's text in a box in front of this window, which stays in front after it.
    void ShowRefusal(const std::string& text, NoticeIcon icon = NoticeIcon::None);
    void LoadSettings();
    void SaveSettings() const;
    // Shows the last result in the spectrogram window when that window is open.
    void SyncSpectrogram();

    std::function<StftSources()> sources;
    IPrompts& prompts;
    QPointer<BackgroundPlayer> player; // goes before the window when the dialog closes
    QWidget* pParameters = nullptr; // every parameter control, disabled while a synthesis runs
    BackgroundWork* pWork = nullptr; // the synthesis's thread, its progress and its cancel
    QString strResultPath;
    int64_t nResultSamples = 0;
    SpectrogramSettings resultAnalysis; // the short-time analysis the result was made with
    QPointer<SpectrogramWindow> pResultSpectrogram;
};
