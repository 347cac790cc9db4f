// Shared helpers of the program's tests: the Qt application on the offscreen platform, the one
// FFT engine, scripted prompts that record every text shown, WAV fixtures and dialog access.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <QString>

#include "app/prompts.h"
#include "engine/xfft.h"

class CTrevaskDlg;
class QAbstractButton;
class QLabel;
class QLineEdit;

// The program's one engine for this test process. Tests set nSize themselves.
CXFFT& TestEngine();

// Prompts driven by a script: each AskOpenPath / AskSavePath takes the next answer of its queue
// (an empty string, or an empty queue, is a cancel). Every text shown is recorded with its icon
// and the wait-cursor depth at that moment. Installs itself as the sound layer's notice for its
// lifetime.
class ScriptedPrompts final : public IPrompts {
public:
    struct Shown {
        std::string text;
        NoticeIcon icon;
        int nWaitDepth;
    };
    struct OpenRequest {
        QString title;
        QString filter;
        QString folder;
    };
    struct SaveRequest {
        QString title;
        QString filter;
        QString initialName;
        QString defaultSuffix;
    };

    ScriptedPrompts();
    ~ScriptedPrompts() override;

    QString AskOpenPath(QWidget* owner, const QString& title, const QString& filter,
                        const QString& folder) override;
    QString AskSavePath(QWidget* owner, const QString& title, const QString& filter,
                        const QString& initialName, const QString& defaultSuffix) override;
    void ShowMessage(const std::string& text, NoticeIcon icon) override;
    void BeginWaitCursor() override { ++nWaitDepth; }
    void EndWaitCursor() override { --nWaitDepth; }

    std::deque<QString> openAnswers;
    std::deque<QString> saveAnswers;
    std::vector<Shown> shown;
    std::vector<OpenRequest> openRequests;
    std::vector<SaveRequest> saveRequests;
    int nWaitDepth = 0;
    // Called after a text is recorded (e.g. to look at the dialog while the box would be up).
    std::function<void(const Shown&)> onShow;

private:
    IUserNotice* previous = nullptr;
};

// A mono 16-bit PCM WAVE file of the given samples.
void WriteWav16(const QString& path, uint32_t sampleRate, const std::vector<int16_t>& samples);
// n samples of a deterministic test signal: a sum of two sines with a little pseudo-noise.
std::vector<int16_t> TestSignal(int n, double f1, double f2, uint32_t seed);
// The whole content of a file (empty when it cannot be read).
std::vector<uint8_t> ReadAllBytes(const QString& path);
// The bytes of a mono 16-bit PCM WAVE file of the given samples, built field by field.
std::vector<uint8_t> ExpectedWaveBytes(uint32_t sampleRate, const int16_t* samples, int n);

// Controls of the dialog by resource id.
QAbstractButton* ButtonOf(const CTrevaskDlg& dlg, int nId);
QLabel* LabelOf(const CTrevaskDlg& dlg, int nId);
QLineEdit* FactorEditOf(const CTrevaskDlg& dlg);
// A mouse click on the control with id nId.
void ClickControl(const CTrevaskDlg& dlg, int nId);
