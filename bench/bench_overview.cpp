// The waveform overview of a long file: a 10-minute 48 kHz stereo 16-bit file (about 110 MB,
// written to the temporary folder first). Runs on Qt's offscreen platform unless QT_QPA_PLATFORM
// says otherwise.
//
//   BM_OverviewCompute   the peaks of the whole file, as the overview's thread computes them
//   BM_OpenHandler       the dialog's "Открыть файл" handler for that file, on the dialog's thread:
//                        what the user waits for before the dialog answers again (the overview
//                        goes on in the background)
//   BM_FirstPeaks        from the open until the overview shows its first peaks
//
//   bench_overview --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QSettings>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/overview_data.h"
#include "app/prompts.h"
#include "app/trevask_dlg.h"
#include "app/wave_overview.h"
#include "engine/xfft.h"

namespace {

constexpr uint32_t kRate = 48000;
constexpr int kChannels = 2;
constexpr int64_t kFrames = int64_t{kRate} * 600;
constexpr int kFrameMicroseconds = 16667; // one frame at 60 Hz

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_overview";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QDir::tempPath() + QStringLiteral("/trevask-bench-settings"));
        return a;
    }();
    return *app;
}

void le16(std::ofstream& out, uint32_t v)
{
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
    out.write(b, 2);
}
void le32(std::ofstream& out, uint32_t v)
{
    le16(out, v & 0xFFFF);
    le16(out, v >> 16);
}

// The ten-minute file, written once per run.
const std::string& LongFile()
{
    static const std::string path = [] {
        const std::string p = QDir::tempPath().toStdString() + "/trevask_bench_overview.wav";
        std::ofstream out(p, std::ios::binary);
        const uint32_t dataBytes = static_cast<uint32_t>(kFrames * kChannels * 2);
        out.write("RIFF", 4);
        le32(out, 36 + dataBytes);
        out.write("WAVEfmt ", 8);
        le32(out, 16);
        le16(out, 1);
        le16(out, kChannels);
        le32(out, kRate);
        le32(out, kRate * kChannels * 2);
        le16(out, kChannels * 2);
        le16(out, 16);
        out.write("data", 4);
        le32(out, dataBytes);
        std::vector<int16_t> block(static_cast<size_t>(kRate) * kChannels);
        for (int64_t second = 0; second < kFrames / kRate; ++second) {
            for (uint32_t i = 0; i < kRate; ++i) {
                const double t = static_cast<double>(second * kRate + i) / kRate;
                const double envelope = 0.5 + 0.5 * std::sin(0.05 * t);
                block[2 * i] = static_cast<int16_t>(20000.0 * envelope * std::sin(2 * M_PI * 220.0 * t));
                block[2 * i + 1] = static_cast<int16_t>(15000.0 * envelope * std::sin(2 * M_PI * 330.0 * t));
            }
            out.write(reinterpret_cast<const char*>(block.data()),
                      static_cast<std::streamsize>(block.size() * 2));
        }
        return p;
    }();
    return path;
}

class OpenPrompts : public IPrompts {
public:
    QString AskOpenPath(QWidget*, const QString&, const QString&, const QString&) override
    {
        return QString::fromStdString(LongFile());
    }
    QString AskSavePath(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return QString();
    }
    void ShowMessage(const std::string& text, NoticeIcon) override
    {
        std::fprintf(stderr, "message: %s\n", text.c_str());
    }
};

void BM_OverviewCompute(benchmark::State& state)
{
    const std::string& path = LongFile();
    for (auto _ : state) {
        OverviewPeaks peaks(kFrames);
        if (!ComputeOverview(path, peaks, nullptr) || peaks.Done() != peaks.Stretches())
            state.SkipWithError("overview not computed");
        benchmark::DoNotOptimize(peaks.Max(0));
    }
    state.SetBytesProcessed(state.iterations() * kFrames * kChannels * 2);
}

struct DialogSession {
    DialogSession()
    {
        App();
        LongFile();
        SetUserNotice(&prompts);
        dlg = std::make_unique<CTrevaskDlg>(&fft, prompts);
        dlg->show();
        QCoreApplication::processEvents();
    }
    ~DialogSession() { SetUserNotice(nullptr); }
    CXFFT fft;
    OpenPrompts prompts;
    std::unique_ptr<CTrevaskDlg> dlg;
};

void BM_OpenHandler(benchmark::State& state)
{
    DialogSession s;
    for (auto _ : state) {
        s.dlg->OnOpenFile1(); // stops the overview of the previous open first
        benchmark::DoNotOptimize(s.dlg->pOverview1->HasFile());
    }
    state.counters["frame_us"] = kFrameMicroseconds;
}

void BM_FirstPeaks(benchmark::State& state)
{
    DialogSession s;
    for (auto _ : state) {
        s.dlg->OnOpenFile1();
        const OverviewPeaks* peaks = s.dlg->pOverview1->Peaks();
        while (peaks->Done() == 0)
            std::this_thread::yield();
    }
}

} // namespace

BENCHMARK(BM_OverviewCompute)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenHandler)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FirstPeaks)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    App();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
