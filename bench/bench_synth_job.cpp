// One synthesis job as trevask-cli synth runs it (both files opened, both windows read and
// analysed, the spectra mixed on copies and transformed, the file written through the atomic
// writer and its SHA-256 taken), beside the same job done the usual way with numpy
// (numpy_synth_job.py, run as a separate process after the benchmarks). Prints a table of both
// times per job, their ratio and the time per N*log2(N).
//
//   bench_synth_job [--benchmark options]   (Debian's /usr/bin/python3 with python3-numpy)
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/jobs.h"
#include "ratio_reporter.h"
#include "sound_pair.h"

namespace {

constexpr int kSizes[] = {64, 256, 1024, 4096, 16384, 65536};

SoundPair& Files()
{
    static SoundPair files("trevask-bench");
    return files;
}

void BM_SynthJob(benchmark::State& state)
{
    const int N = static_cast<int>(state.range(0));
    JobRunner runner;
    SynthJob job;
    job.request = SynthRequest{Files().a, 10000, Files().b, 20000, N, MixSettings{1, 2, 0.0f, 0},
                               (Files().dir / "ours.wav").string()};
    for (auto _ : state) {
        const JobOutcome outcome = runner.RunSynth(job, true);
        if (!outcome.bOk)
            state.SkipWithError(outcome.message.c_str());
    }
}
BENCHMARK(BM_SynthJob)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096)->Arg(16384)->Arg(65536)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The numpy job's median wall-clock and processor times in seconds, or 0 when it could not be run.
struct NumpyTimes {
    double real = 0.0, cpu = 0.0;
};

NumpyTimes NumpyMedian(int N)
{
    const std::string out = (Files().dir / "numpy.wav").string();
    const std::string command = "/usr/bin/python3 '" TREVASK_BENCH_DIR "/numpy_synth_job.py' '" + Files().a + "' '" +
                                Files().b + "' " + std::to_string(N) + " 10000 20000 '" + out + "' " +
                                (N >= 16384 ? "200" : "1000");
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    int n = 0;
    double median = 0.0, fastest = 0.0, cpu = 0.0;
    const int fields =
        std::fscanf(pipe, "N %d median_us %lf min_us %lf cpu_median_us %lf", &n, &median, &fastest, &cpu);
    pclose(pipe);
    if (fields != 4)
        return {};
    return {median * 1e-6, cpu * 1e-6};
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    KeepFreedMemoryForJobs(); // as trevask-cli does
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Wall-clock times include waiting for the disk (our writer flushes every file before it moves
    // it in place; numpy's job does not); processor times leave that out.
    std::printf("\n%8s %10s %10s %7s %10s %10s %7s %16s\n", "N", "ours us", "numpy us", "ratio", "ours cpu",
                "numpy cpu", "ratio", "cpu ns/(N lg N)");
    for (const int N : kSizes) {
        const std::string key = "BM_SynthJob/" + std::to_string(N);
        const double ours = reporter.Median(key), oursCpu = reporter.Median(key, true);
        if (ours <= 0.0 || oursCpu <= 0.0)
            continue;
        const NumpyTimes numpy = NumpyMedian(N);
        const double ratio = numpy.real / ours, cpuRatio = numpy.cpu / oursCpu;
        std::printf("%8d %10.1f %10.1f %7.2f %10.1f %10.1f %7.2f %16.2f%s\n", N, ours * 1e6, numpy.real * 1e6, ratio,
                    oursCpu * 1e6, numpy.cpu * 1e6, cpuRatio, oursCpu * 1e9 / (N * std::log2(N)),
                    N == 65536 ? (ratio >= 3.0 ? "   target >= 3: met" : "   target >= 3: MISSED") : "");
    }
    benchmark::Shutdown();
    return 0;
}
