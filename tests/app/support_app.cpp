/*
 * Test helpers shared by the app tests. A GoogleTest global environment creates the one
 * QApplication before any test runs, on the offscreen platform unless one is already set, and
 * sends QSettings to a temporary folder. ScriptedPrompts takes the place of the user's dialogs: it
 * answers them from queues and records each request and message. The WAV helpers build the
 * canonical 44-byte mono 16-bit PCM file byte by byte; WriteWav16 writes it, and TestSignal
 * supplies repeatable samples for it.
 */
#include "app/support_app.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "app/trevask_dlg.h"
#include "core/messages.h"

namespace {

// Creates the QApplication before any test runs (the test main is GoogleTest's).
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The platform is only filled in when unset, so a run can still choose a visible one from
        // outside.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The arguments are static because QApplication keeps references to argc and argv for as
        // long as it lives.
        static int argc = 1;
        static char arg0[] = "trevask-test";
        static char* argv[] = {arg0, nullptr};
        app = new QApplication(argc, argv);
        // No translation is installed: the program's texts are as written, whatever the test
        // machine's locale.
        SetProgramLanguage(Language::Russian);
        // The dialog's settings (recent files, last folder) go to a folder of the test run.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        // Both formats are redirected, so settings land in settingsDir whichever format a
        // QSettings uses; the folder lives as long as the environment.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    }
    void TearDown() override
    {
        delete app;
        app = nullptr;
    }

private:
    QApplication* app = nullptr;
    QTemporaryDir settingsDir;
};

// Registered during static initialisation; GoogleTest takes ownership of the environment and calls
// SetUp before the first test.
[[maybe_unused]] ::testing::Environment* const gQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Little-endian, low byte first, as RIFF requires; only the low 16 bits of v are written.
void PutU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}

} // namespace

// A function-local static, built on the first call and shared by every test in the process.
CXFFT& TestEngine()
{
    static CXFFT engine;
    return engine;
}

// The current notice is kept and put back by the destructor, so nested instances must end in
// reverse order of creation.
ScriptedPrompts::ScriptedPrompts() { previous = SetUserNotice(this); }

ScriptedPrompts::~ScriptedPrompts() { SetUserNotice(previous); }

QString ScriptedPrompts::AskOpenPath(QWidget*, const QString& title, const QString& filter,
                                     const QString& folder)
{
    openRequests.push_back({title, filter, folder});
    // The request is recorded even when the queue is empty, and an empty string then acts as a
    // cancel.
    if (openAnswers.empty())
        return QString();
    QString answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
}

QString ScriptedPrompts::AskSavePath(QWidget*, const QString& title, const QString& filter,
                                     const QString& initialName, const QString& defaultSuffix)
{
    saveRequests.push_back({title, filter, initialName, defaultSuffix});
    if (saveAnswers.empty())
        return QString();
    QString answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

void ScriptedPrompts::ShowMessage(const std::string& text, NoticeIcon icon)
{
    // The wait depth is taken at the moment of the message, which shows whether a box would appear
    // under the wait cursor.
    shown.push_back({text, icon, nWaitDepth});
    if (onShow)
        onShow(shown.back());
}

std::vector<uint8_t> ExpectedWaveBytes(uint32_t sampleRate, const int16_t* samples, int n)
{
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // The RIFF size is the file size less 8: for n = 400 it is 36 + 800 = 836, and the file is 844
    // bytes.
    PutU32(out, 36 + 2 * static_cast<uint32_t>(n));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1);
    PutU16(out, 1);
    PutU32(out, sampleRate);
    // Byte rate = rate × 2 bytes per frame for mono 16-bit, e.g. 16000 at 8000 Hz.
    PutU32(out, 2 * sampleRate);
    PutU16(out, 2);
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, 2 * static_cast<uint32_t>(n));
    for (int i = 0; i < n; ++i)
        PutU16(out, static_cast<uint16_t>(samples[i]));
    return out;
}

void WriteWav16(const QString& path, uint32_t sampleRate, const std::vector<int16_t>& samples)
{
    const std::vector<uint8_t> bytes =
        ExpectedWaveBytes(sampleRate, samples.data(), static_cast<int>(samples.size()));
    QFile file(path);
    // A failed ASSERT returns only from this helper, not from the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(reinterpret_cast<const char*>(bytes.data()),
                         static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()));
}

std::vector<int16_t> TestSignal(int n, double f1, double f2, uint32_t seed)
{
    std::vector<int16_t> out(static_cast<size_t>(n));
    uint32_t state = seed;
    for (int i = 0; i < n; ++i) {
        // A linear congruential step that wraps modulo 2^32; the top 16 bits give noise in [-0.5,
        // 0.5).
        state = state * 1664525u + 1013904223u;
        const double noise = static_cast<double>(state >> 16) / 65536.0 - 0.5;
        // The peak is at most 9000 + 5000 + 400 = 14400, so the cast never leaves the int16 range.
        const double v = 9000.0 * std::sin(f1 * i) + 5000.0 * std::sin(f2 * i + 0.3) + 800.0 * noise;
        out[static_cast<size_t>(i)] = static_cast<int16_t>(v);
    }
    return out;
}

std::vector<uint8_t> ReadAllBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

QAbstractButton* ButtonOf(const CTrevaskDlg& dlg, int nId)
{
    // qobject_cast gives null when there is no control with that id or it is not a button.
    return qobject_cast<QAbstractButton*>(dlg.GetDlgItem(nId));
}

QLabel* LabelOf(const CTrevaskDlg& dlg, int nId) { return qobject_cast<QLabel*>(dlg.GetDlgItem(nId)); }

QLineEdit* FactorEditOf(const CTrevaskDlg& dlg)
{
    return qobject_cast<QLineEdit*>(dlg.GetDlgItem(1031));
}

void ClickControl(const CTrevaskDlg& dlg, int nId)
{
    QWidget* w = dlg.GetDlgItem(nId);
    ASSERT_NE(w, nullptr) << nId;
    // The click lands at the control's centre; a missing control fails the test before any click.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}
