// Painting a spectrum viewer: both plots of N = 65536 (32768 bins) into a 1000 x 600 image, in fit
// mode and in pixel mode, for a smooth spectrum and for the spectrum of a noisy sound (whose fit-mode
// curve strokes most of the height of every column). Runs on Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise.
//
//   BM_WindowRepaint/<mode>  the whole window as it paints after a new spectrum or setting: the
//                            plot with its axes drawn into the cache, then shown with the readout
//   BM_CursorMove/<mode>     one move of the cursor: the bin under the mouse, the readout text and
//                            the three small areas repainted from the cached plot
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/xfft.h"
#include "viewer/plot_geometry.h"
#include "viewer/viewer_menu.h"
#include "viewer/wave_spectrum.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 600;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_paint";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// A viewer at N = 65536 holding a spectrum that looks like a real one: a falling level with
// ripples over about 100 dB, and a phase that winds down over hundreds of radians.
struct PaintSetup {
    PaintSetup(bool bPixelMode, bool bAmplitude, bool bNoisy = false)
    {
        App();
        fft.nSize = 65536;
        viewer = std::make_unique<CWaveSpectrum>(&fft, nullptr);
        viewer->resize(kWidth, kHeight);
        float fMax = 0.0f;
        float fMin = 0.0f;
        uint32_t noise = 1;
        for (int i = 0; i < 32768; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const float r = static_cast<float>(noise >> 8) / 16777216.0f; // 0 .. 1
            float a = 1e6f / (1.0f + i) * (1.5f + std::sin(i * 0.05f));
            float phi = -0.02f * i + 2.0f * std::sin(i * 0.01f);
            if (bNoisy) {
                a = 1e3f * (0.001f + r * r) + (i % 700 == 0 ? 2e6f : 0.0f); // a floor 60 dB deep, peaks
                phi = -0.02f * i + 6.0f * r;
            }
            viewer->Wave.Spectrum[i] = SpectrumBin{a, phi};
            fMax = std::max(fMax, phi);
            fMin = std::min(fMin, phi);
        }
        viewer->Wave.fMaxAmplitude = bNoisy ? 2.01e6f : 2.5e6f;
        viewer->Wave.fMaxPhase = fMax;
        viewer->Wave.fMinPhase = fMin;
        viewer->bAmplitudeMode = bAmplitude;
        if (bPixelMode) {
            viewer->OnCommand(viewer_menu::kPixelMode);
            viewer->OnHScroll(5, 10000); // a view in the middle of the spectrum
        }
    }
    CXFFT fft;
    std::unique_ptr<CWaveSpectrum> viewer;
    QImage image{kWidth, kHeight, QImage::Format_RGB32};
};

void Paint(benchmark::State& state, bool bPixelMode, bool bAmplitude, bool bNoisy = false)
{
    PaintSetup s(bPixelMode, bAmplitude, bNoisy);
    const QRect client(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        QPainter dc(&s.image);
        if (bAmplitude)
            s.viewer->DrawAmplitude(dc, client);
        else
            s.viewer->DrawPhase(dc, client);
        dc.end();
        benchmark::DoNotOptimize(s.image.constBits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 32768);
}

void BM_PaintAmplitudeFit(benchmark::State& state) { Paint(state, false, true); }
void BM_PaintAmplitudePixel(benchmark::State& state) { Paint(state, true, true); }
void BM_PaintPhaseFit(benchmark::State& state) { Paint(state, false, false); }
void BM_PaintPhasePixel(benchmark::State& state) { Paint(state, true, false); }
void BM_PaintAmplitudeFitNoisy(benchmark::State& state) { Paint(state, false, true, true); }
void BM_PaintPhaseFitNoisy(benchmark::State& state) { Paint(state, false, false, true); }

BENCHMARK(BM_PaintAmplitudeFit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintAmplitudePixel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintPhaseFit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintPhasePixel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintAmplitudeFitNoisy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintPhaseFitNoisy)->Unit(benchmark::kMicrosecond);

// The viewer at its default size with a file's rate, so that the axes and the readout carry
// frequencies; the spectrum as above.
struct WindowSetup : PaintSetup {
    WindowSetup(bool bPixelMode, bool bAmplitude) : PaintSetup(bPixelMode, bAmplitude)
    {
        path = (QDir::tempPath() + "/bench_paint_rate.wav").toStdString();
        WriteSilence(path);
        viewer->Wave.bShowMessages = false;
        const bool bOpen = viewer->Wave.Open(path); // the rate only; the spectrum stays as set up
        (void)bOpen;
        viewer->SpectrumChanged();
        image = QImage(viewer->ClientRect().size(), QImage::Format_RGB32);
    }
    ~WindowSetup() { std::remove(path.c_str()); }
    static void WriteSilence(const std::string& p)
    {
        // 44-byte header of a mono 16-bit file at 44100 Hz and 64 zero samples.
        unsigned char h[44 + 128] = {'R', 'I', 'F', 'F', 36 + 128, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                     16, 0, 0, 0, 1, 0, 1, 0, 0x44, 0xac, 0, 0, 0x88, 0x58, 0x01, 0, 2, 0, 16, 0,
                                     'd', 'a', 't', 'a', 128, 0, 0, 0};
        if (std::FILE* f = std::fopen(p.c_str(), "wb")) {
            std::fwrite(h, 1, sizeof h, f);
            std::fclose(f);
        }
    }
    std::string path;
};

void WindowRepaint(benchmark::State& state, bool bPixelMode, bool bAmplitude)
{
    WindowSetup s(bPixelMode, bAmplitude);
    const QRect client = s.viewer->ClientRect();
    for (auto _ : state) {
        s.viewer->SpectrumChanged(); // the cached plot is drawn again
        QPainter dc(&s.image);
        s.viewer->Render(dc, client);
        dc.end();
        benchmark::DoNotOptimize(s.image.constBits());
        benchmark::ClobberMemory();
    }
}

void CursorMove(benchmark::State& state, bool bPixelMode, bool bAmplitude)
{
    WindowSetup s(bPixelMode, bAmplitude);
    {
        QPainter dc(&s.image);
        s.viewer->Render(dc, s.viewer->ClientRect()); // the cache is drawn once
    }
    const QRect plot = s.viewer->PlotRect();
    const QRect readout = s.viewer->ReadoutRect();
    int x = plot.left() + 100;
    int previous = x;
    for (auto _ : state) {
        x = x == plot.left() + 100 ? plot.left() + 600 : plot.left() + 100;
        s.viewer->MoveCursorToX(x);
        QPainter dc(&s.image);
        s.viewer->Render(dc, QRect(previous, plot.top(), 1, plot.height()));
        s.viewer->Render(dc, QRect(x, plot.top(), 1, plot.height()));
        s.viewer->Render(dc, readout);
        dc.end();
        previous = x;
        benchmark::DoNotOptimize(s.image.constBits());
        benchmark::ClobberMemory();
    }
}

BENCHMARK_CAPTURE(WindowRepaint, AmplitudeFit, false, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WindowRepaint, AmplitudePixel, true, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WindowRepaint, PhaseFit, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WindowRepaint, PhasePixel, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CursorMove, AmplitudeFit, false, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CursorMove, PhasePixel, true, false)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
