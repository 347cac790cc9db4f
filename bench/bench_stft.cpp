// Whole-sound short-time synthesis of a 10-minute 48 kHz sound: the magnitude of one with the phase
// of another, Hann window of 1024 samples, hop 256, peak scaling, as `trevask-cli stft` runs it.
//
//   - on 1 and on 2 threads (the speed-up should be at least 1.7 on two free cores);
//   - beside the same job built on FFTW's real transforms and the C library's hypot, atan2, cos and
//     sin (the physical reference for this arithmetic; the budget is 1.5 times its time);
//   - peak memory of the job on its own, in a child process, for a 1-minute and a 10-minute sound
//     (the budget is 100 MB whatever the length).
//
// With --whole-processes it then times the job as whole processes, as a user runs it: `trevask-cli
// stft` beside bench/numpy_stft_job.py (numpy and scipy.signal.stft/istft on Debian's
// /usr/bin/python3; over a minute and about 3.7 GB of memory), and compares their output files.
//
//   bench_stft [--whole-processes] [--benchmark options]        (TMPDIR chooses the temporary folder)
#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/stft_synthesis.h"
#include "engine/window_shapes.h"
#include "ratio_reporter.h"
#include "sound/synth_writer.h"
#include "sound/xwave.h"
#include "tools_wav.h"

namespace {

constexpr int kRate = 48000;
constexpr int kL = 1024, kH = 256;

struct Sounds {
    std::filesystem::path dir;
    std::string a, b, a1, b1; // 10 minutes; 1 minute
    Sounds() : dir(std::filesystem::temp_directory_path() / ("trevask-bench-stft-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(dir);
        a = (dir / "a.wav").string();
        b = (dir / "b.wav").string();
        a1 = (dir / "a1.wav").string();
        b1 = (dir / "b1.wav").string();
        WriteBenchWav(a, kRate, BenchSignal(600 * kRate, 220.0, 1));
        WriteBenchWav(b, kRate, BenchSignal(600 * kRate, 330.0, 2));
        WriteBenchWav(a1, kRate, BenchSignal(60 * kRate, 220.0, 1));
        WriteBenchWav(b1, kRate, BenchSignal(60 * kRate, 330.0, 2));
    }
    ~Sounds() { std::filesystem::remove_all(dir); }
};

const Sounds& TheSounds()
{
    static Sounds sounds;
    return sounds;
}

StftRequest Job(const std::string& a, const std::string& b, int threads)
{
    StftRequest r;
    r.path1 = a;
    r.path2 = b;
    r.window = WindowSpec{WindowShape::Hann, 0.0};
    r.L = kL;
    r.H = kH;
    r.mode = StftMode::Swap;
    r.scale = StftScale::Peak;
    r.nThreads = threads;
    r.output = (TheSounds().dir / "out.wav").string();
    return r;
}

void BM_Stft(benchmark::State& state)
{
    const StftRequest r = Job(TheSounds().a, TheSounds().b, static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (RunStftSynthesis(r).status != StftStatus::Written)
            state.SkipWithError("the synthesis failed");
}

// The whole sound of path as values, read with the program's reader.
std::vector<float> ReadAll(const std::string& path)
{
    CXWave wave;
    wave.Open(path);
    std::vector<FFTComplex> block(65536);
    std::vector<float> values(static_cast<size_t>(wave.GetSampleCount()));
    for (int64_t from = 0; from < wave.GetSampleCount(); from += 65536) {
        const int count = static_cast<int>(std::min<int64_t>(65536, wave.GetSampleCount() - from));
        wave.DecodeWindowValues(static_cast<int32_t>(from), count, block.data());
        for (int i = 0; i < count; ++i)
            values[static_cast<size_t>(from + i)] = block[static_cast<size_t>(i)].re;
    }
    return values;
}

// The same job on FFTW's real transforms with the C library's trigonometry, on one thread.
void BM_FftwReference(benchmark::State& state)
{
    const int M = kL;
    float* in = fftwf_alloc_real(M);
    fftwf_complex* spectrum1 = fftwf_alloc_complex(M / 2 + 1);
    fftwf_complex* spectrum2 = fftwf_alloc_complex(M / 2 + 1);
    const fftwf_plan forward1 = fftwf_plan_dft_r2c_1d(M, in, spectrum1, FFTW_MEASURE);
    const fftwf_plan forward2 = fftwf_plan_dft_r2c_1d(M, in, spectrum2, FFTW_MEASURE);
    const fftwf_plan inverse = fftwf_plan_dft_c2r_1d(M, spectrum1, in, FFTW_MEASURE);
    const std::vector<double> w = MakeWindow(WindowSpec{WindowShape::Hann, 0.0}, kL);
    std::vector<double> norm(kH, 0.0);
    for (int n = 0; n < kL; ++n)
        norm[n % kH] += w[n] * w[n];
    for (auto _ : state) {
        const std::vector<float> x1 = ReadAll(TheSounds().a), x2 = ReadAll(TheSounds().b);
        const int64_t n = static_cast<int64_t>(std::min(x1.size(), x2.size()));
        std::vector<double> out(static_cast<size_t>(n + 2 * kL), 0.0); // from sample -L on
        const int64_t frames = (n + kL + kH - 1) / kH - 1;
        for (int64_t m = 0; m < frames; ++m) {
            const int64_t start = (m + 1) * kH - kL;
            for (int pass = 0; pass < 2; ++pass) {
                const std::vector<float>& x = pass ? x2 : x1;
                for (int i = 0; i < kL; ++i) {
                    const int64_t s = start + i;
                    in[i] = s >= 0 && s < n ? static_cast<float>(x[static_cast<size_t>(s)] * w[i]) : 0.0f;
                }
                fftwf_execute(pass ? forward2 : forward1);
            }
            for (int k = 0; k <= M / 2; ++k) {
                const double magnitude = std::hypot(spectrum1[k][0], spectrum1[k][1]);
                const double phase = std::atan2(spectrum2[k][1], spectrum2[k][0]);
                spectrum1[k][0] = static_cast<float>(magnitude * std::cos(phase));
                spectrum1[k][1] = static_cast<float>(magnitude * std::sin(phase));
            }
            fftwf_execute(inverse);
            for (int i = 0; i < kL; ++i)
                out[static_cast<size_t>(start + kL + i)] += w[i] * in[i] / M;
        }
        double peak = 1e-20;
        for (int64_t s = 0; s < n; ++s) {
            double& v = out[static_cast<size_t>(s + kL)];
            v /= norm[static_cast<size_t>((s + kL) % kH)];
            peak = std::max(peak, std::fabs(v));
        }
        std::vector<int16_t> samples(static_cast<size_t>(n));
        for (int64_t s = 0; s < n; ++s)
            samples[static_cast<size_t>(s)] =
                static_cast<int16_t>(std::nearbyint(out[static_cast<size_t>(s + kL)] * 32765.0 / peak));
        SynthFilePtr file = BeginSynthFile((TheSounds().dir / "fftw.wav").string(), kRate);
        AppendSynthSamples(file, samples.data(), samples.size());
        FinishSynthFile(std::move(file), nullptr, 0);
    }
    fftwf_destroy_plan(forward1);
    fftwf_destroy_plan(forward2);
    fftwf_destroy_plan(inverse);
    fftwf_free(in);
    fftwf_free(spectrum1);
    fftwf_free(spectrum2);
}

// Peak resident memory in MB of the job run alone in a child process.
double PeakMegabytes(const std::string& a, const std::string& b, int threads)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(RunStftSynthesis(Job(a, b, threads)).status == StftStatus::Written ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A whole process of argv: its wall-clock and processor seconds (user and system) and its peak
// resident memory in MB; a negative wall time when it could not run or failed.
struct ProcessRun {
    double wall = -1.0, cpu = 0.0, megabytes = 0.0;
};

ProcessRun RunProcess(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    ProcessRun run;
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return run;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    run.megabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

ProcessRun MedianRun(std::vector<ProcessRun> runs)
{
    std::sort(runs.begin(), runs.end(), [](const ProcessRun& a, const ProcessRun& b) { return a.wall < b.wall; });
    return runs[runs.size() / 2];
}

// trevask-cli stft against numpy_stft_job.py on the 10-minute pair, each as a whole process: three
// runs of ours around two of numpy's, alternately, medians compared; then the two output files
// sample by sample.
void CompareWholeProcesses(int threads)
{
    const std::string ours = (TheSounds().dir / "ours.wav").string();
    const std::string theirs = (TheSounds().dir / "numpy.wav").string();
    const std::vector<std::string> cli = {TREVASK_CLI, "stft", TheSounds().a, TheSounds().b, "--mode", "swap",
                                          "--window", "hann", "--length", std::to_string(kL), "--hop",
                                          std::to_string(kH), "--scale", "peak", "-j", std::to_string(threads),
                                          "-o", ours, "--force"};
    const std::vector<std::string> numpy = {"/usr/bin/python3", TREVASK_BENCH_DIR "/numpy_stft_job.py",
                                            TheSounds().a, TheSounds().b, theirs};
    std::vector<ProcessRun> oursRuns, numpyRuns;
    for (int round = 0; round < 3; ++round) {
        oursRuns.push_back(RunProcess(cli));
        if (round < 2)
            numpyRuns.push_back(RunProcess(numpy));
    }
    for (const auto& runs : {oursRuns, numpyRuns})
        for (const ProcessRun& run : runs)
            if (run.wall < 0) {
                std::printf("\nwhole processes: a run failed\n");
                return;
            }
    const ProcessRun a = MedianRun(oursRuns), b = MedianRun(numpyRuns);
    std::printf("\nWhole processes, 10-minute 48 kHz swap, Hann L = %d, H = %d, peak 32765 (medians of %zu and %zu):\n",
                kL, kH, oursRuns.size(), numpyRuns.size());
    std::printf("  trevask-cli stft -j %d  %8.2f s wall %8.2f s CPU %8.1f MB peak\n", threads, a.wall, a.cpu,
                a.megabytes);
    std::printf("  numpy_stft_job.py      %8.2f s wall %8.2f s CPU %8.1f MB peak\n", b.wall, b.cpu, b.megabytes);
    std::printf("  numpy / trevask: %.1f wall, %.1f CPU (target 20): %s\n", b.wall / a.wall, b.cpu / a.cpu,
                b.wall / a.wall >= 20.0 ? "met" : "MISSED");
    const std::vector<float> x = ReadAll(ours), y = ReadAll(theirs);
    double worst = x.size() == y.size() ? 0.0 : -1.0;
    for (size_t i = 0; worst >= 0.0 && i < x.size(); ++i)
        worst = std::max(worst, static_cast<double>(std::fabs(x[i] - y[i])));
    if (worst < 0.0)
        std::printf("  the two files differ in length: %zu and %zu samples\n", x.size(), y.size());
    else
        std::printf("  the two files: %zu samples each, at most %.0f steps apart\n", x.size(), worst);
}

} // namespace

BENCHMARK(BM_Stft)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_FftwReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

int main(int argc, char** argv)
{
    bool bWholeProcesses = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--whole-processes") == 0) {
            bWholeProcesses = true;
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            --i;
        }
    benchmark::Initialize(&argc, argv);
    TheSounds();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double one = reporter.Median("BM_Stft/1"), two = reporter.Median("BM_Stft/2");
    const double fftw = reporter.Median("BM_FftwReference/");
    std::printf("\n10-minute 48 kHz swap, Hann L = %d, H = %d:\n", kL, kH);
    if (one > 0 && fftw > 0)
        std::printf("  1 thread %.0f ms, FFTW reference %.0f ms: %.2f times the reference (budget 1.5): %s\n",
                    one * 1e3, fftw * 1e3, one / fftw, one / fftw <= 1.5 ? "met" : "MISSED");
    if (one > 0 && two > 0)
        std::printf("  2 threads %.0f ms: %.2f times as fast as 1 (target 1.7): %s\n", two * 1e3, one / two,
                    one / two >= 1.7 ? "met" : "MISSED");
    const double short1 = PeakMegabytes(TheSounds().a1, TheSounds().b1, 1);
    const double long1 = PeakMegabytes(TheSounds().a, TheSounds().b, 1);
    const double long2 = PeakMegabytes(TheSounds().a, TheSounds().b, 2);
    std::printf("  peak memory: 1 minute %.1f MB, 10 minutes %.1f MB (2 threads: %.1f MB); budget 100 MB: %s\n",
                short1, long1, long2, std::max(long1, long2) < 100.0 ? "met" : "MISSED");
    if (bWholeProcesses)
        CompareWholeProcesses(2);
    benchmark::Shutdown();
    return 0;
}
