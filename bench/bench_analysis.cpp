// The analysis core (window values into the work buffer, transform, amplitudes, unwrapped phases,
// extremes) beside the same work with FFTW's transform in place of ours; and the spectrum mixing.
//
//   bench_analysis --benchmark_repetitions=7 --benchmark_report_aggregates_only=true
//   (add --benchmark_enable_random_interleaving=true on a busy machine)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/mixing.h"
#include "engine/spectrum.h"
#include "fftw_plans.h"
#include "ratio_reporter.h"

namespace {

constexpr int kSizes[] = {64, 256, 1024, 4096, 16384, 65536};

CXFFT& Engine()
{
    static CXFFT engine;
    return engine;
}

// A window of 16-bit samples, as the reader delivers it.
const std::vector<int16_t>& Window()
{
    static const std::vector<int16_t> window = [] {
        std::mt19937 rng(1);
        std::uniform_int_distribution<int> dist(-32768, 32767);
        std::vector<int16_t> v(kMaxFFTSize);
        for (int16_t& s : v)
            s = static_cast<int16_t>(dist(rng));
        return v;
    }();
    return window;
}

void LoadWindow(FFTComplex* X, int N)
{
    const int16_t* v = Window().data();
    for (int n = 0; n < N; ++n)
        X[n] = {static_cast<float>(v[n]), 0.0f};
}

void BM_Analyse(benchmark::State& state)
{
    const int N = static_cast<int>(state.range(0));
    CXFFT& fft = Engine();
    fft.nSize = N;
    std::vector<SpectrumBin> spectrum(kSpectrumBins);
    SpectrumExtremes extremes = InitialSpectrumExtremes();
    for (auto _ : state) {
        LoadWindow(FFTData, N);
        AnalyseSpectrum(fft, spectrum.data(), extremes);
        benchmark::DoNotOptimize(spectrum.data());
        benchmark::ClobberMemory();
    }
}

void BM_AnalyseFFTW(benchmark::State& state)
{
    const int N = static_cast<int>(state.range(0));
    FftwPlan& plan = PlanFor(N);
    // fftwf_complex is two floats, real part first: the layout of FFTComplex.
    FFTComplex* X = reinterpret_cast<FFTComplex*>(plan.data);
    std::vector<SpectrumBin> spectrum(kSpectrumBins);
    SpectrumExtremes extremes = InitialSpectrumExtremes();
    for (auto _ : state) {
        LoadWindow(X, N);
        fftwf_execute(plan.plan);
        SpectrumFromTransform(X, N, spectrum.data(), extremes);
        benchmark::DoNotOptimize(spectrum.data());
        benchmark::ClobberMemory();
    }
}

void BM_Mix(benchmark::State& state)
{
    const int N = static_cast<int>(state.range(0));
    CXFFT& fft = Engine();
    fft.nSize = N;
    std::vector<SpectrumBin> s1(kSpectrumBins), s2(kSpectrumBins);
    LoadWindow(FFTData, N);
    SpectrumExtremes extremes = InitialSpectrumExtremes();
    AnalyseSpectrum(fft, s1.data(), extremes);
    s2 = s1;
    std::vector<int16_t> out(kMaxFFTSize);
    // Amplitudes from one array, phases from the other; the phases are changed in place but stay
    // of the same kind (k = 0, no sign change).
    const MixSettings settings{1, 2, 0.0f, 0};
    for (auto _ : state) {
        MixSpectra(fft, settings, s1.data(), s2.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_Analyse)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096)->Arg(16384)->Arg(65536);
BENCHMARK(BM_AnalyseFFTW)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096)->Arg(16384)->Arg(65536);
BENCHMARK(BM_Mix)->Arg(64)->Arg(1024)->Arg(65536);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // At N = 65536 the analysis may take at most 1.2 times the same work around FFTW's transform.
    reporter.PrintRatios("Analysis", "BM_Analyse", "BM_AnalyseFFTW", kSizes,
                         [](int N) { return N == 65536 ? 1.2 : 0.0; });
    return 0;
}
