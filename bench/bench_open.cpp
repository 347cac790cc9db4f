// Opening a sound file, from the path to the parsed chunks: a file of any size and content must be
// opened or refused in well under a second.
//
//   BM_OpenOrdinary           a plain 16-bit stereo file of one minute at 44.1 kHz (10 MB)
//   BM_OpenSparseGiant        4 GiB declared and present as a sparse file (a few kilobytes of
//                             blocks): a format chunk, then empty chunks to the end; refused
//   BM_OpenSparseGiantStream  the same with a data chunk of placeholder size after 100 empty
//                             chunks, as a streaming writer leaves it; opens
//
// The files are written to the temporary folder first and removed afterwards.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "sound/xwave.h"

namespace {

namespace fs = std::filesystem;

void Put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, static_cast<uint16_t>(v));
    Put16(b, static_cast<uint16_t>(v >> 16));
}
void PutId(std::vector<uint8_t>& b, const char* id)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(id[i]));
}

// "RIFF", riffSize, "WAVE", a 16-bit "fmt " chunk.
std::vector<uint8_t> Header(uint32_t riffSize, uint16_t channels, uint32_t rate)
{
    std::vector<uint8_t> b;
    PutId(b, "RIFF");
    Put32(b, riffSize);
    PutId(b, "WAVE");
    PutId(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * 2u * channels);
    Put16(b, static_cast<uint16_t>(2 * channels));
    Put16(b, 16);
    return b;
}

struct BenchFiles {
    fs::path folder;
    std::string ordinary, giant, giantStream;

    BenchFiles()
    {
        folder = fs::temp_directory_path() / ("trevask-bench-open-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        ordinary = (folder / "ordinary.wav").string();
        giant = (folder / "giant.wav").string();
        giantStream = (folder / "giant-stream.wav").string();

        const uint32_t dataBytes = 60u * 44100u * 4u;
        std::vector<uint8_t> b = Header(36 + dataBytes, 2, 44100);
        PutId(b, "data");
        Put32(b, dataBytes);
        b.resize(b.size() + dataBytes, 0x11);
        Write(ordinary, b);

        Write(giant, Header(0xFFFFFFF4, 1, 8000));
        fs::resize_file(giant, uint64_t{1} << 32);

        b = Header(0xFFFFFFFF, 1, 8000);
        b.resize(b.size() + 8 * 100, 0);
        PutId(b, "data");
        Put32(b, 0xFFFFFFFF);
        Write(giantStream, b);
        fs::resize_file(giantStream, uint64_t{1} << 32);
    }
    ~BenchFiles()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    static void Write(const std::string& path, const std::vector<uint8_t>& b)
    {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                    static_cast<std::streamsize>(b.size()));
    }
};

BenchFiles& Files()
{
    static BenchFiles files;
    return files;
}

void OpenLoop(benchmark::State& state, const std::string& path, bool bOpens)
{
    CXWave wave;
    wave.bShowMessages = false;
    for (auto _ : state) {
        const bool opened = wave.Open(path);
        benchmark::DoNotOptimize(opened);
        if (opened != bOpens) {
            state.SkipWithError("unexpected result of Open");
            break;
        }
    }
}

void BM_OpenOrdinary(benchmark::State& state) { OpenLoop(state, Files().ordinary, true); }
void BM_OpenSparseGiant(benchmark::State& state) { OpenLoop(state, Files().giant, false); }
void BM_OpenSparseGiantStream(benchmark::State& state) { OpenLoop(state, Files().giantStream, true); }

BENCHMARK(BM_OpenOrdinary)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenSparseGiant)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenSparseGiantStream)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
