// The spectrogram of a 10-minute 48 kHz sound at L = 1024, H = 256 (Hann): the whole matrix computed
// and reduced to a 1200 x 500 picture, on 1 and on 2 threads (budget: under 1 s on two cores), and
// the time to the first screenful (the first block delivered: budget 100 ms). Repainting the
// picture from its cells (what scrolling and zooming redraw from) is timed too: the budget is one
// 60 Hz frame (16.7 ms).
//
//   bench_spectrogram [--benchmark options]        (TMPDIR chooses the temporary folder)
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/spectrogram.h"
#include "core/spectrogram_picture.h"
#include "tools_wav.h"

namespace {

constexpr int kRate = 48000;

struct Sound {
    std::filesystem::path dir;
    std::string path;
    Sound() : dir(std::filesystem::temp_directory_path() / ("trevask-bench-spectrogram-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(dir);
        path = (dir / "a.wav").string();
        WriteBenchWav(path, kRate, BenchSignal(600 * kRate, 220.0, 1));
    }
    ~Sound() { std::filesystem::remove_all(dir); }
};

const Sound& TheSound()
{
    static Sound sound;
    return sound;
}

SpectrogramSettings Settings()
{
    SpectrogramSettings s;
    s.L = 1024;
    s.H = 256;
    return s;
}

// The whole picture of the sound on threads.
std::optional<SpectrogramRaster> Picture(int threads)
{
    std::optional<SpectrogramRaster> raster;
    const SpectrogramOutcome o = RunSpectrogram(
        TheSound().path, Settings(), threads,
        [&](const SpectrogramLayout& layout) { raster.emplace(layout, WholeSpectrogramFrame(layout, 1200, 500)); return true; },
        [&](const SpectrogramBlock& block) { raster->Add(block); return true; });
    if (o.status != SpectrogramStatus::Done)
        raster.reset();
    return raster;
}

void BM_WholeMatrixToPicture(benchmark::State& state)
{
    TheSound(); // written before the timing
    for (auto _ : state) {
        const auto raster = Picture(static_cast<int>(state.range(0)));
        if (!raster)
            state.SkipWithError("the spectrogram failed");
        else
            benchmark::DoNotOptimize(raster->Maximum());
    }
    state.counters["budget_s"] = 1.0;
}
BENCHMARK(BM_WholeMatrixToPicture)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_FirstScreenful(benchmark::State& state)
{
    TheSound();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        double first = 0.0;
        RunSpectrogram(TheSound().path, Settings(), 2, {}, [&](const SpectrogramBlock&) {
            first = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            return false; // the first block is all this measures
        });
        state.SetIterationTime(first);
    }
    state.counters["budget_ms"] = 100.0;
}
BENCHMARK(BM_FirstScreenful)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RepaintFromCells(benchmark::State& state)
{
    const auto raster = Picture(2);
    std::vector<uint32_t> pixels(1200 * 500);
    for (auto _ : state) {
        PaintSpectrogram(*raster, -90.0f, 90.0f, pixels.data(), 1200);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["budget_ms"] = 16.7;
}
BENCHMARK(BM_RepaintFromCells)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
