// The analysis core (window values into the work buffer, transform, amplitudes, unwrapped phases,
// extremes) beside the same work with FFTW's transform in place of ours and the plain loop with the C
// library's sqrt and atan2 in place of the vector amplitudes and phase steps; and the spectrum mixing.
//
//   bench_analysis --benchmark_repetitions=7 --benchmark_report_aggregates_only=true
//   (add --benchmark_enable_random_interleaving=true on a busy machine)
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/fft_paths.h"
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

// The amplitudes, unwrapped phases and extremes as one plain loop per bin with the C library's sqrt
// and atan2: the same values as SpectrumFromTransform, bit for bit.
void PlainSpectrumFromTransform(const FFTComplex* X, int N, SpectrumBin* Spectrum, SpectrumExtremes& extremes)
{
    const int nBins = N / 2;
    float fMaxAmplitude = 0.0f;
    for (int k = 0; k < nBins; ++k) {
        const double re = X[k].re, im = X[k].im;
        const float fAmplitude = static_cast<float>(std::sqrt(re * re + im * im));
        Spectrum[k].fAmplitude = fAmplitude;
        if (k == 0 || fAmplitude > fMaxAmplitude)
            fMaxAmplitude = fAmplitude;
    }
    if (!(fMaxAmplitude >= 1e-30f))
        fMaxAmplitude = 1e-30f;
    Spectrum[0].fPhase = 0.0f;
    float fMaxPhase = 0.0f, fMinPhase = 0.0f;
    for (int k = 1; k < nBins; ++k) {
        const FFTComplex Y = X[k], P = X[k - 1];
        const float re = static_cast<float>(static_cast<double>(Y.re) * P.re + static_cast<double>(Y.im) * P.im);
        const float im = static_cast<float>(static_cast<double>(Y.im) * P.re - static_cast<double>(Y.re) * P.im);
        const float d = static_cast<float>(std::atan2(static_cast<double>(im), static_cast<double>(re)));
        const float fPhase = UnwrapPhaseStep(Spectrum[k - 1].fPhase, d);
        Spectrum[k].fPhase = fPhase;
        if (fPhase > fMaxPhase)
            fMaxPhase = fPhase;
        if (fPhase < fMinPhase)
            fMinPhase = fPhase;
    }
    if (fMaxPhase <= fMinPhase)
        fMinPhase = static_cast<float>(static_cast<double>(fMaxPhase) - 1e-30f);
    extremes = {fMaxAmplitude, fMaxPhase, fMinPhase};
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
        PlainSpectrumFromTransform(X, N, spectrum.data(), extremes);
        benchmark::DoNotOptimize(spectrum.data());
        benchmark::ClobberMemory();
    }
}

// Ours on the baseline path (transform and kernels for plain x86-64), for the record.
void BM_AnalyseBaseline(benchmark::State& state)
{
    Engine(); // the engine's construction chooses the widest path: before the path is saved
    const FftPath saved = ActiveFftPath();
    SelectFftPath(FftPath::Baseline);
    BM_Analyse(state);
    SelectFftPath(saved);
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
BENCHMARK(BM_AnalyseBaseline)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096)->Arg(16384)->Arg(65536);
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
    // From N = 4096 up the analysis may take at most half the time of the same work around FFTW's
    // transform with the C library's sqrt and atan2.
    reporter.PrintRatios("Analysis", "BM_Analyse", "BM_AnalyseFFTW", kSizes,
                         [](int N) { return N >= 4096 ? 0.5 : 0.0; });
    reporter.PrintRatios("Baseline", "BM_AnalyseBaseline", "BM_AnalyseFFTW", kSizes);
    return 0;
}
