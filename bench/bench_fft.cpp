// Transform at every supported length beside FFTW's single-precision in-place complex transform of
// the same length (planned once with FFTW_MEASURE, outside the timing), with the code path the
// processor picks and with the baseline path. After the runs, tables of median times, their ratio
// and the ratio each length must keep are printed.
//
//   bench_fft --benchmark_repetitions=7 --benchmark_report_aggregates_only=true
//   (add --benchmark_enable_random_interleaving=true on a busy machine)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "engine/fft_paths.h"
#include "engine/xfft.h"
#include "fftw_plans.h"
#include "ratio_reporter.h"

namespace {

constexpr int kSizes[] = {16, 64, 256, 1024, 4096, 16384, 65536};

CXFFT& Engine()
{
    static CXFFT engine;
    return engine;
}

// Unit-range random input. Repeated in-place transforms let the values grow (and in the end
// overflow); neither code path branches on the data, and infinities cost nothing extra here.
void FillInput(float* data, int N)
{
    std::mt19937 rng(N);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int i = 0; i < 2 * N; ++i)
        data[i] = dist(rng);
}

void TransformWith(benchmark::State& state, FftPath path)
{
    const int N = static_cast<int>(state.range(0));
    CXFFT& fft = Engine();
    const FftPath saved = ActiveFftPath();
    SelectFftPath(path);
    fft.nSize = N;
    FillInput(&FFTData[0].re, N);
    for (auto _ : state) {
        fft.Transform();
        benchmark::ClobberMemory();
    }
    SelectFftPath(saved);
    state.SetItemsProcessed(state.iterations() * N);
}

// The path the engine chooses on this processor.
void BM_Transform(benchmark::State& state)
{
    Engine(); // the engine picks its path when it is constructed
    TransformWith(state, ActiveFftPath());
}

// The path for processors without AVX2 and FMA.
void BM_TransformBaseline(benchmark::State& state)
{
    TransformWith(state, FftPath::Baseline);
}

// The largest ratio to FFTW allowed for Transform at N.
double TransformTarget(int N)
{
    if (N >= 1024)
        return 1.5;
    return N >= 64 ? 2.0 : 0.0;
}

void BM_FFTW(benchmark::State& state)
{
    const int N = static_cast<int>(state.range(0));
    bool bFresh = false;
    FftwPlan& plan = PlanFor(N, &bFresh);
    if (bFresh)
        FillInput(&plan.data[0][0], N);
    for (auto _ : state) {
        fftwf_execute(plan.plan);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}

BENCHMARK(BM_Transform)->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096)->Arg(16384)->Arg(65536);
BENCHMARK(BM_TransformBaseline)->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096)->Arg(16384)->Arg(65536);
BENCHMARK(BM_FFTW)->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096)->Arg(16384)->Arg(65536);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nTransform, %s path:", ActiveFftPath() == FftPath::Wide ? "AVX2/FMA" : "baseline");
    reporter.PrintRatios("Transform", "BM_Transform", "BM_FFTW", kSizes, TransformTarget);
    std::printf("\nTransform, baseline path (x86-64 without AVX2):");
    reporter.PrintRatios("Transform", "BM_TransformBaseline", "BM_FFTW", kSizes);
    return 0;
}
