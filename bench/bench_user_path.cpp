// The user's actions that must fit in one frame at 60 Hz, and the start-up to the visible main
// dialog. Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise; the two sound
// files are written to the temporary folder first.
//
//   BM_ClickFFTSize/<mode>  the handler of an FFT-size button at N = 65536 (both spectra
//                           recomputed), then both viewers painted, in each display mode
//   BM_ScrubSlider/<mode>   one step of the first file's slider at N = 65536 with only the first
//                           viewer shown: its spectrum recomputed at the new position and painted
//   BM_EngineConstruction   the engine's tables, built before any window exists
//   BM_DialogShown          the main dialog and its two hidden viewers built, shown and painted
//
//   bench_user_path --benchmark_repetitions=7 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QSlider>
#include <QString>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/prompts.h"
#include "app/trevask_dlg.h"
#include "engine/xfft.h"
#include "ratio_reporter.h"
#include "viewer/viewer_menu.h"
#include "viewer/wave_spectrum.h"

namespace {

constexpr int kFrameMicroseconds = 16667; // one frame at 60 Hz
// A click on an FFT size at N = 65536, both viewers recomputed and painted, on the 3.2 GHz
// development machine: half a frame, so that a 2.0 GHz machine stays within one.
constexpr double kClickBudgetMs = 8.0;
// Slider updates per second that scrubbing with one viewer shown must sustain at N = 65536.
constexpr double kScrubBudgetPerSecond = 60.0;

double gAppConstructionMs = 0.0;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_user_path";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = [] {
        const auto t0 = std::chrono::steady_clock::now();
        auto* a = new QApplication(argc, argv);
        // The dialog's settings (recent files) stay out of the user's configuration.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QDir::tempPath() + QStringLiteral("/trevask-bench-settings"));
        gAppConstructionMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        return a;
    }();
    return *app;
}

// A mono 16-bit PCM file of `frames` frames at 44100 Hz: a chord with some noise, so that the
// spectra have peaks, a floor and winding phases.
std::string WriteSound(const char* name, int frames, double f0)
{
    const std::string path = (QDir::tempPath() + "/" + name).toStdString();
    std::vector<int16_t> samples(frames);
    uint32_t noise = 12345;
    for (int n = 0; n < frames; ++n) {
        noise = noise * 1664525u + 1013904223u;
        const double t = n / 44100.0;
        const double v = 8000 * std::sin(2 * M_PI * f0 * t) + 4000 * std::sin(2 * M_PI * 2.5 * f0 * t) +
                         static_cast<double>(static_cast<int32_t>(noise >> 20) - 2048);
        samples[n] = static_cast<int16_t>(v);
    }
    auto le32 = [](std::ofstream& out, uint32_t v) {
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        out.write(b, 4);
    };
    auto le16 = [](std::ofstream& out, uint16_t v) {
        const char b[2] = {char(v), char(v >> 8)};
        out.write(b, 2);
    };
    std::ofstream out(path, std::ios::binary);
    const uint32_t dataBytes = 2u * static_cast<uint32_t>(frames);
    out.write("RIFF", 4);
    le32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    le32(out, 16);
    le16(out, 1);         // PCM
    le16(out, 1);         // mono
    le32(out, 44100);     // frames per second
    le32(out, 44100 * 2); // bytes per second
    le16(out, 2);         // block align
    le16(out, 16);        // bits per sample
    out.write("data", 4);
    le32(out, dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(dataBytes));
    return path;
}

// Answers the open-file prompts with the two files in turn; any message is a failure of the setup.
class ScriptedPrompts : public IPrompts {
public:
    std::vector<QString> paths;
    size_t next = 0;
    int nMessages = 0;
    QString AskOpenPath(QWidget*, const QString&, const QString&, const QString&) override
    {
        return next < paths.size() ? paths[next++] : QString();
    }
    QString AskSavePath(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return QString();
    }
    void ShowMessage(const std::string& text, NoticeIcon) override
    {
        ++nMessages;
        std::fprintf(stderr, "message: %s\n", text.c_str());
    }
};

// The dialog with both files open and both viewers shown, as after "Показать спектр" twice.
struct Session {
    Session()
    {
        App();
        prompts.paths = {QString::fromStdString(WriteSound("trevask_bench_1.wav", 3 * 44100, 220.0)),
                         QString::fromStdString(WriteSound("trevask_bench_2.wav", 3 * 44100, 330.0))};
        SetUserNotice(&prompts);
        dlg = std::make_unique<CTrevaskDlg>(&fft, prompts);
        dlg->show();
        dlg->OnOpenFile1();
        dlg->OnOpenFile2();
        dlg->Slider1->setValue(20000);
        dlg->Slider2->setValue(30000);
        dlg->OnShowSpectrum1();
        dlg->OnShowSpectrum2();
        QCoreApplication::processEvents();
    }
    ~Session() { SetUserNotice(nullptr); }
    CXFFT fft;
    ScriptedPrompts prompts;
    std::unique_ptr<CTrevaskDlg> dlg;
};

std::unique_ptr<Session> gSession;

Session& TheSession()
{
    if (!gSession)
        gSession = std::make_unique<Session>();
    return *gSession;
}

// Display modes: 0 amplitude fit, 1 amplitude pixel, 2 phase fit, 3 phase pixel.
void SetMode(CWaveSpectrum* v, int mode)
{
    v->bAmplitudeMode = mode < 2;
    v->bPixelMode = mode % 2 == 1;
    if (v->bPixelMode)
        v->OnHScroll(5, 10000); // thumb moved to a view in the middle of the spectrum
}

void BM_ClickFFTSize(benchmark::State& state)
{
    Session& s = TheSession();
    if (!s.dlg->pSpectrum1 || !s.dlg->pSpectrum2 || !s.dlg->pSpectrum1->IsOpen() || !s.dlg->pSpectrum2->IsOpen()) {
        state.SkipWithError("the sound files could not be opened");
        return;
    }
    const int mode = static_cast<int>(state.range(0));
    SetMode(s.dlg->pSpectrum1, mode);
    SetMode(s.dlg->pSpectrum2, mode);
    for (auto _ : state) {
        s.dlg->OnFFTSize(65536);
        s.dlg->pSpectrum1->repaint();
        s.dlg->pSpectrum2->repaint();
    }
    SetMode(s.dlg->pSpectrum1, 0);
    SetMode(s.dlg->pSpectrum2, 0);
}

void BM_ScrubSlider(benchmark::State& state)
{
    Session& s = TheSession();
    if (!s.dlg->pSpectrum1 || !s.dlg->pSpectrum1->IsOpen()) {
        state.SkipWithError("the sound file could not be opened");
        return;
    }
    s.dlg->OnFFTSize(65536);
    const int mode = static_cast<int>(state.range(0));
    SetMode(s.dlg->pSpectrum1, mode);
    s.dlg->pSpectrum2->hide();
    QCoreApplication::processEvents();
    int nPos = 20000;
    for (auto _ : state) {
        // A drag moves the thumb a few hundred frames per step, back and forth over the file.
        nPos = nPos >= 60000 ? 20000 : nPos + 441;
        s.dlg->Slider1->setValue(nPos);
        s.dlg->pSpectrum1->ComputeSpectrum(nPos);
        s.dlg->pSpectrum1->repaint();
    }
    s.dlg->pSpectrum2->show();
    SetMode(s.dlg->pSpectrum1, 0);
    QCoreApplication::processEvents();
}

void BM_EngineConstruction(benchmark::State& state)
{
    for (auto _ : state) {
        auto engine = std::make_unique<CXFFT>();
        benchmark::DoNotOptimize(engine.get());
    }
}

void BM_DialogShown(benchmark::State& state)
{
    App();
    CXFFT fft;
    ScriptedPrompts prompts;
    for (auto _ : state) {
        CTrevaskDlg dlg(&fft, prompts);
        dlg.show();
        dlg.repaint(); // the first paint, as the window becomes visible
        QCoreApplication::processEvents();
        state.PauseTiming();
        dlg.hide();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ClickFFTSize)->ArgName("mode")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrubSlider)->ArgName("mode")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineConstruction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DialogShown)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    App();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    gSession.reset(); // the dialog goes before the application does

    static const char* const kModes[] = {"amplitude, fit", "amplitude, pixel", "phase, fit", "phase, pixel"};
    std::printf("\nClick on an FFT size, both viewers recomputed and painted, N = 65536 (budget %.1f ms, frame %.1f ms)\n",
                kClickBudgetMs, kFrameMicroseconds / 1000.0);
    std::printf("%-18s %10s %10s %s\n", "mode", "wall ms", "cpu ms", "");
    for (int mode = 0; mode < 4; ++mode) {
        const std::string key = "BM_ClickFFTSize/mode:" + std::to_string(mode);
        const double wall = reporter.Median(key) * 1e3, cpu = reporter.Median(key, true) * 1e3;
        if (wall > 0.0)
            std::printf("%-18s %10.2f %10.2f %s\n", kModes[mode], wall, cpu,
                        wall <= kClickBudgetMs ? "met" : (cpu <= kClickBudgetMs ? "MISSED (cpu time met)" : "MISSED"));
    }
    std::printf("\nSlider scrubbing with one viewer shown, N = 65536 (budget %.0f updates/s)\n", kScrubBudgetPerSecond);
    std::printf("%-18s %10s %10s %10s %s\n", "mode", "wall ms", "cpu ms", "updates/s", "");
    for (int mode = 0; mode < 4; ++mode) {
        const std::string key = "BM_ScrubSlider/mode:" + std::to_string(mode);
        const double wall = reporter.Median(key) * 1e3, cpu = reporter.Median(key, true) * 1e3;
        if (wall > 0.0)
            std::printf("%-18s %10.2f %10.2f %10.0f %s\n", kModes[mode], wall, cpu, 1e3 / wall,
                        1e3 / wall >= kScrubBudgetPerSecond ? "met" : "MISSED");
    }
    std::printf("\nStart-up: Qt application %.2f ms (once), engine tables %.2f ms, dialog shown %.2f ms\n",
                gAppConstructionMs, reporter.Median("BM_EngineConstruction/") * 1e3,
                reporter.Median("BM_DialogShown/") * 1e3);
    std::fflush(stdout);
    return 0;
}
