// Opening a 10-minute 44.1 kHz stereo file read through libsndfile, and moving the analysis window
// over it afterwards:
//
//   BM_Open/<format>            Open and Close: FLAC (libsndfile's count, checked by one seek to
//                               the last frame), MP3 (libmpg123's scan of the frame headers),
//                               Ogg Vorbis (libsndfile's count from the last page)
//   BM_FirstWindowAtEnd/<fmt>   Open, then a 4096-frame window at the end: FLAC seeks there; MP3
//                               and Vorbis decode the whole file forward once
//   BM_MoveWindow/<format>      on an open file whose frames were reached once, a 4096-frame
//                               window at 64 places across it, forward and back
//
// The files are made by sox in the temporary folder before the first run (a minute or so) and
// removed afterwards.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "sound/xwave.h"

namespace {

namespace fs = std::filesystem;

const char* const kFormats[] = {"flac", "mp3", "ogg"};

class Files {
public:
    Files()
    {
        char folder[] = "/tmp/trevask-bench-formats-XXXXXX";
        if (!mkdtemp(folder))
            return;
        dir = folder;
        const std::string wav = dir + "/source.wav";
        bool ok = Run("sox -n -r 44100 -c 2 -b 16 '" + wav +
                      "' synth 600 sine 440 pinknoise vol 0.3");
        for (const char* format : kFormats)
            ok = ok && Run("sox '" + wav + "' '" + Path(format) + "'");
        bReady = ok;
    }
    ~Files()
    {
        if (!dir.empty())
            fs::remove_all(dir);
    }
    std::string Path(const char* format) const { return dir + "/ten-minutes." + format; }
    bool Ready() const { return bReady; }

private:
    static bool Run(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }
    std::string dir;
    bool bReady = false;
};

const Files& TheFiles()
{
    static const Files files;
    return files;
}

void BM_Open(benchmark::State& state)
{
    const char* format = kFormats[state.range(0)];
    if (!TheFiles().Ready()) {
        state.SkipWithError("sox could not make the files");
        return;
    }
    const std::string path = TheFiles().Path(format);
    for (auto _ : state) {
        CXWave wave;
        if (!wave.Open(path)) {
            state.SkipWithError("the file does not open");
            return;
        }
        benchmark::DoNotOptimize(wave.GetSampleCount());
        wave.Close();
    }
    state.SetLabel(format);
}
BENCHMARK(BM_Open)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FirstWindowAtEnd(benchmark::State& state)
{
    const char* format = kFormats[state.range(0)];
    if (!TheFiles().Ready()) {
        state.SkipWithError("sox could not make the files");
        return;
    }
    const std::string path = TheFiles().Path(format);
    for (auto _ : state) {
        CXWave wave;
        if (!wave.Open(path) || !wave.SetWindowLength(4096)) {
            state.SkipWithError("the file does not open");
            return;
        }
        benchmark::DoNotOptimize(wave.PositWindow(wave.GetSampleCount() - 2048));
    }
    state.SetLabel(format);
}
BENCHMARK(BM_FirstWindowAtEnd)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_MoveWindow(benchmark::State& state)
{
    const char* format = kFormats[state.range(0)];
    if (!TheFiles().Ready()) {
        state.SkipWithError("sox could not make the files");
        return;
    }
    CXWave wave;
    if (!wave.Open(TheFiles().Path(format)) || !wave.SetWindowLength(4096)) {
        state.SkipWithError("the file does not open");
        return;
    }
    const int32_t count = wave.GetSampleCount();
    wave.PositWindow(count - 2048); // every frame reached once
    constexpr int kPlaces = 64;
    for (auto _ : state) {
        for (int i = 0; i < kPlaces; ++i) {
            const int k = i < kPlaces / 2 ? 2 * i : 2 * (kPlaces - 1 - i) + 1; // forward, then back
            benchmark::DoNotOptimize(wave.PositWindow(static_cast<int32_t>(int64_t{count} * k / kPlaces)));
        }
    }
    state.SetItemsProcessed(state.iterations() * kPlaces);
    state.SetLabel(format);
}
BENCHMARK(BM_MoveWindow)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
