// The C++ work behind the Python module's spectrum() at each N: the window's frame values from a
// float32 array (with the finite check), the analysis with its own buffers, and the amplitudes and
// phases copied out into two arrays. bench/python_module.py times the Python call beside this, so
// the difference is the cost of calling from Python.
//
//   bench_values --benchmark_repetitions=7 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/values_synthesis.h"

namespace {

void BM_SpectrumWork(benchmark::State& state)
{
    const int N = static_cast<int>(state.range(0));
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> dist(-32768, 32767);
    std::vector<float> x(static_cast<size_t>(N) + 100);
    for (float& v : x)
        v = static_cast<float>(dist(rng));
    std::vector<float> values(static_cast<size_t>(N)), amplitude(static_cast<size_t>(N / 2)),
        phase(static_cast<size_t>(N / 2));
    for (auto _ : state) {
        const float* p = x.data() + 100;
        bool finite = true;
        for (int i = 0; i < N; ++i)
            finite = finite && std::isfinite(p[i]);
        SamplesToFrameValues(p, N, 1, values.data());
        const ValuesSpectrum spectrum = AnalyseValuesWindow(values.data(), N, 0, N);
        for (int k = 0; k < N / 2; ++k) {
            amplitude[static_cast<size_t>(k)] = spectrum.bins[static_cast<size_t>(k)].fAmplitude;
            phase[static_cast<size_t>(k)] = spectrum.bins[static_cast<size_t>(k)].fPhase;
        }
        benchmark::DoNotOptimize(finite);
        benchmark::DoNotOptimize(amplitude.data());
        benchmark::DoNotOptimize(phase.data());
    }
}
BENCHMARK(BM_SpectrumWork)->Arg(1024)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
