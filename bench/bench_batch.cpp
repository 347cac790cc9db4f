// 100 synthesis jobs at N = 65536, each with its recipe, run by trevask-cli batch's workers: one
// worker beside two, and worker threads (what trevask-cli uses) beside worker processes. On a
// machine with two free cores two workers should finish at least 1.8 times as fast.
//
// The jobs run twice over: with their files in memory (/dev/shm), where a job needs nothing but the
// processor, and in the temporary folder, where each job also waits for its two files to be flushed
// to the disk. A third measurement shows what the machine's two cores give the computation itself:
// the same two analyses and mixing per job without any file, in one process beside two independent
// ones. A processor that runs one busy core faster than two (turbo), or two virtual cores that share
// one physical core, lowers that figure, and the batch with it; the work of the batch itself (the
// shared counter, the parent collecting results) costs next to nothing. One and two workers take
// turns, round after round, so that a change in what else the machine is doing touches both alike;
// each speed-up printed is the median of the rounds' ratios.
//
//   bench_batch [--benchmark options]        (TMPDIR chooses the temporary folder)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "cli/batch.h"
#include "engine/fft_plan.h"
#include "engine/mixing.h"
#include "engine/spectrum.h"
#include "ratio_reporter.h"
#include "sound_pair.h"

namespace {

constexpr int kJobs = 100;
constexpr int kRounds = 11;

// One setting of the measurement: its name, where its files lie, and the 100 jobs' work with a
// given number of workers (returning why a job failed, or "").
struct Place {
    std::string label;
    std::string where;
    std::function<std::string(int workers)> run;
};

struct Fixture {
    SoundPair files;
    std::vector<Job> jobs;
    explicit Fixture(const std::filesystem::path& base) : files("trevask-bench-batch", base)
    {
        for (int i = 0; i < kJobs; ++i) {
            Job job;
            job.synth.request = SynthRequest{files.a, 500 * i, files.b, 60000 - 500 * i, 65536,
                                             MixSettings{1 + i % 2, 2 - i % 2, 0.0f, 0},
                                             (files.dir / ("out" + std::to_string(i) + ".wav")).string()};
            job.synth.recipe = (files.dir / ("out" + std::to_string(i) + ".recipe.json")).string();
            jobs.push_back(job);
        }
    }
};

// The computation of kJobs synthesis jobs with nothing read or written, shared by `processes`
// independent processes (forked, one share each); returns when all have finished.
std::string ComputeOnly(int processes)
{
    static const std::vector<int16_t> a = BenchSignal(65536 + 100 * kJobs, 220.0, 1);
    static const std::vector<int16_t> b = BenchSignal(65536 + 100 * kJobs, 330.0, 2);
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            const FftPlan plan(65536);
            FftBuffer work = MakeFftBuffer(65536);
            std::vector<SpectrumBin> one(kSpectrumBins), two(kSpectrumBins);
            std::vector<int16_t> out(65536);
            // The window of 65536 values from frame `from` of signal, analysed into spectrum.
            auto analyse = [&](const std::vector<int16_t>& signal, size_t from, std::vector<SpectrumBin>& spectrum) {
                for (size_t n = 0; n < 65536; ++n)
                    work[n] = FFTComplex{static_cast<float>(signal[from + n]), 0.0f};
                SpectrumExtremes extremes = InitialSpectrumExtremes();
                AnalyseWindow(plan, work.get(), spectrum.data(), extremes);
            };
            for (int job = p; job < kJobs; job += processes) {
                analyse(a, static_cast<size_t>(100 * job), one);
                analyse(b, static_cast<size_t>(100 * job), two);
                MixSpectra(plan, MixSettings{1 + job % 2, 2 - job % 2, 0.0f, 0}, one.data(), two.data(), work.get(),
                           out.data());
            }
            _exit(0);
        }
        if (pid > 0)
            children.push_back(pid);
    }
    for (const pid_t pid : children)
        waitpid(pid, nullptr, 0);
    return {};
}

std::string Name(const Place& place, int round, int workers)
{
    return "batch100/" + place.label + "/round:" + std::to_string(round) + "/workers:" + std::to_string(workers);
}

std::string Key(const Place& place, int round, int workers) { return Name(place, round, workers) + "/"; }

// The fixture's jobs through trevask-cli batch's workers of the given kind; why a job failed, or "".
std::string RunJobs(const Fixture& fixture, int workers, BatchWorkers kind)
{
    BatchOptions options;
    options.nWorkers = workers;
    options.bForce = true;
    options.workers = kind;
    for (const JobOutcome& outcome : RunBatch(fixture.jobs, options, {}))
        if (!outcome.bOk)
            return outcome.message;
    return {};
}

double MedianOf(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    KeepFreedMemoryForJobs(); // as trevask-cli does
    EnsureFftTables();        // built once here, so that no forked process builds its tables again

    std::vector<std::unique_ptr<Fixture>> fixtures;
    std::vector<Place> places;
    auto addFolder = [&](const std::string& label, const std::filesystem::path& base) {
        const Fixture* fixture = fixtures.emplace_back(std::make_unique<Fixture>(base)).get();
        places.push_back({label + "/threads", base.string(),
                          [fixture](int workers) { return RunJobs(*fixture, workers, BatchWorkers::Threads); }});
        places.push_back({label + "/processes", base.string(),
                          [fixture](int workers) { return RunJobs(*fixture, workers, BatchWorkers::Processes); }});
    };
    if (std::filesystem::is_directory("/dev/shm"))
        addFolder("memory", "/dev/shm");
    addFolder("temporary-folder", std::filesystem::temp_directory_path());
    places.push_back({"computation-only", "(no files)", ComputeOnly});
    // A recipe's input digests are remembered only for files left alone for a while (two seconds),
    // as a user's recordings are; the sounds just written wait for that, so that every round, the
    // first included, finds them as a batch normally does.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));

    // Round 0 warms up (files in the page cache, the engine's tables) and is left out.
    for (const Place& place : places)
        for (int round = 0; round <= kRounds; ++round)
            for (const int workers : {1, 2})
                benchmark::RegisterBenchmark(Name(place, round, workers).c_str(),
                                             [&place, workers](benchmark::State& state) {
                                                 for (auto _ : state)
                                                     if (const std::string error = place.run(workers); !error.empty())
                                                         state.SkipWithError(error.c_str());
                                             })
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n100 jobs at N = 65536 (median of %d rounds):\n", kRounds);
    std::map<std::string, double> twoWorkers; // median time of two workers, by place
    for (const Place& place : places) {
        std::vector<double> one, two, ratios;
        for (int round = 1; round <= kRounds; ++round) {
            const double a = reporter.Median(Key(place, round, 1));
            const double b = reporter.Median(Key(place, round, 2));
            if (a <= 0.0 || b <= 0.0)
                continue;
            one.push_back(a);
            two.push_back(b);
            ratios.push_back(a / b);
        }
        if (ratios.empty())
            continue;
        const double ratio = MedianOf(ratios);
        twoWorkers[place.label] = MedianOf(two);
        std::printf("  %-28s %-22s 1 worker %5.0f ms, 2 workers %5.0f ms, speed-up %.2f (rounds %.2f-%.2f)",
                    place.label.c_str(), place.where.c_str(), MedianOf(one) * 1e3, MedianOf(two) * 1e3, ratio,
                    *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
        if (place.label == "memory/threads")
            std::printf("  target >= 1.8: %s", ratio >= 1.8 ? "met" : "MISSED");
        if (place.label == "computation-only")
            std::printf("  (the computation alone)");
        std::printf("\n");
    }
    // Threads are the batch's workers as long as they are at least as fast as processes.
    for (const char* folder : {"memory", "temporary-folder"}) {
        const double threads = twoWorkers[std::string(folder) + "/threads"];
        const double processes = twoWorkers[std::string(folder) + "/processes"];
        if (threads > 0.0 && processes > 0.0)
            std::printf("  %-16s 2 workers: threads %5.0f ms, processes %5.0f ms, processes/threads %.2f\n", folder,
                        threads * 1e3, processes * 1e3, processes / threads);
    }
    benchmark::Shutdown();
    return 0;
}
