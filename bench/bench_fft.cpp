// Transform at every supported length beside FFTW's single-precision in-place complex transform of
// the same length (planned once with FFTW_MEASURE, outside the timing). After the runs a table of
// median times and their ratio is printed.
//
//   bench_fft --benchmark_repetitions=10
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/xfft.h"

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

void BM_Transform(benchmark::State& state)
{
    const int N = static_cast<int>(state.range(0));
    CXFFT& fft = Engine();
    fft.nSize = N;
    FillInput(&FFTData[0].re, N);
    for (auto _ : state) {
        fft.Transform();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}

struct FftwPlan {
    fftwf_complex* data = nullptr;
    fftwf_plan plan = nullptr;
    explicit FftwPlan(int N)
    {
        data = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * N));
        plan = fftwf_plan_dft_1d(N, data, data, FFTW_FORWARD, FFTW_MEASURE);
        FillInput(&data[0][0], N); // planning with FFTW_MEASURE overwrites the buffer
    }
    ~FftwPlan()
    {
        fftwf_destroy_plan(plan);
        fftwf_free(data);
    }
    FftwPlan(const FftwPlan&) = delete;
    FftwPlan& operator=(const FftwPlan&) = delete;
};

void BM_FFTW(benchmark::State& state)
{
    const int N = static_cast<int>(state.range(0));
    static std::map<int, std::unique_ptr<FftwPlan>> plans;
    std::unique_ptr<FftwPlan>& plan = plans[N];
    if (!plan)
        plan = std::make_unique<FftwPlan>(N);
    for (auto _ : state) {
        fftwf_execute(plan->plan);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}

BENCHMARK(BM_Transform)->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096)->Arg(16384)->Arg(65536);
BENCHMARK(BM_FFTW)->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096)->Arg(16384)->Arg(65536);

// Prints like the console reporter and keeps every repetition's time per iteration, so that the
// ratio table can be printed from the medians once all runs are done.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            times_[run.run_name.function_name + "/" + run.run_name.args].push_back(
                run.real_accumulated_time / static_cast<double>(run.iterations));
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Median time per iteration in seconds, or 0 when the benchmark did not run.
    double Median(const std::string& key) const
    {
        const auto it = times_.find(key);
        if (it == times_.end() || it->second.empty())
            return 0.0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    }

private:
    std::map<std::string, std::vector<double>> times_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%8s %14s %14s %10s\n", "N", "Transform us", "FFTW us", "ratio");
    for (const int N : kSizes) {
        const double ours = reporter.Median("BM_Transform/" + std::to_string(N));
        const double fftw = reporter.Median("BM_FFTW/" + std::to_string(N));
        if (ours <= 0.0 || fftw <= 0.0)
            continue;
        std::printf("%8d %14.3f %14.3f %10.2f\n", N, ours * 1e6, fftw * 1e6, ours / fftw);
    }
    return 0;
}
