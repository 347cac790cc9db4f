// 100 synthesis jobs at N = 65536 run by trevask-cli batch's worker processes: one worker beside
// two. On a machine with two free cores two workers should finish at least 1.8 times as fast.
//
//   bench_batch [--benchmark options]
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "ratio_reporter.h"
#include "sound_pair.h"

namespace {

constexpr int kJobs = 100;

struct Fixture {
    SoundPair files{"trevask-bench-batch"};
    std::vector<Job> jobs;
    Fixture()
    {
        for (int i = 0; i < kJobs; ++i) {
            Job job;
            job.synth.request = SynthRequest{files.a, 500 * i, files.b, 60000 - 500 * i, 65536, MixSettings{1 + i % 2, 2 - i % 2, 0.0f, 0},
                                             (files.dir / ("out" + std::to_string(i) + ".wav")).string()};
            job.synth.recipe = (files.dir / ("out" + std::to_string(i) + ".recipe.json")).string();
            jobs.push_back(job);
        }
    }
};

Fixture& Files()
{
    static Fixture fixture;
    return fixture;
}

void BM_Batch100(benchmark::State& state)
{
    BatchOptions options;
    options.nWorkers = static_cast<int>(state.range(0));
    options.bForce = true;
    for (auto _ : state) {
        const auto outcomes = RunBatch(BenchEngine(), Files().jobs, options, {});
        for (const JobOutcome& outcome : outcomes)
            if (!outcome.bOk)
                state.SkipWithError(outcome.message.c_str());
    }
}
BENCHMARK(BM_Batch100)->Arg(1)->Arg(2)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    KeepFreedMemoryForJobs(); // as trevask-cli does
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double one = reporter.Median("BM_Batch100/1");
    const double two = reporter.Median("BM_Batch100/2");
    if (one > 0 && two > 0)
        std::printf("\n100 jobs at N = 65536: 1 worker %.0f ms, 2 workers %.0f ms, speed-up %.2f (target >= 1.8: %s)\n",
                    one * 1e3, two * 1e3, one / two, one / two >= 1.8 ? "met" : "MISSED");
    benchmark::Shutdown();
    return 0;
}
