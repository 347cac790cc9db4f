// STOI and ESTOI of two 3-second signals (a voice-like sound with pauses and the same sound in white
// noise at 5 dB): each measure alone and both together, at 16 kHz (resampled to 10 kHz by 5/8) and
// at 44.1 kHz (100/441, the longest resampling filter of the usual rates), and at 10 kHz (no
// resampling). The budget for a score of two 3-second files is well under 50 ms.
//
//   bench_intelligibility --benchmark_repetitions=7 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "core/intelligibility.h"

namespace {

constexpr double kSeconds = 3.0;

struct SignalPair {
    std::vector<float> clean;
    std::vector<float> noisy;
};

// Harmonics of a gliding 120 Hz voice in 250 ms syllables with 100 ms pauses, and the same in white
// noise at 5 dB below its mean power.
SignalPair MakeSignals(double rate)
{
    const size_t n = static_cast<size_t>(kSeconds * rate);
    SignalPair p{std::vector<float>(n), std::vector<float>(n)};
    double phase = 0.0;
    double power = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double inCycle = std::fmod(t, 0.35);
        const double level = inCycle < 0.25 ? std::sin(std::numbers::pi * inCycle / 0.25) : 0.0;
        phase += 2.0 * std::numbers::pi * (120.0 + 30.0 * std::sin(2.0 * t)) / rate;
        double v = 0.0;
        for (int h = 1; h <= 25; ++h)
            v += std::sin(h * phase) / h * (1.0 + std::cos(h * 0.7 + t));
        p.clean[i] = static_cast<float>(0.1 * level * v);
        power += static_cast<double>(p.clean[i]) * p.clean[i];
    }
    const double sigma = std::sqrt(power / static_cast<double>(n) / std::pow(10.0, 0.5));
    std::mt19937 random(1);
    std::normal_distribution<double> noise(0.0, sigma);
    for (size_t i = 0; i < n; ++i)
        p.noisy[i] = static_cast<float>(p.clean[i] + noise(random));
    return p;
}

template <typename Measure>
void Run(benchmark::State& state, Measure measure)
{
    const double rate = static_cast<double>(state.range(0));
    const SignalPair p = MakeSignals(rate);
    for (auto _ : state)
        benchmark::DoNotOptimize(measure(p.clean, p.noisy, rate));
    state.SetLabel(std::to_string(static_cast<int>(rate)) + " Hz, 2 x 3 s");
}

void BM_Stoi(benchmark::State& state) { Run(state, Stoi); }
void BM_Estoi(benchmark::State& state) { Run(state, Estoi); }
void BM_StoiAndEstoi(benchmark::State& state) { Run(state, StoiAndEstoi); }

BENCHMARK(BM_Stoi)->Arg(16000)->Arg(44100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Estoi)->Arg(16000)->Arg(44100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoiAndEstoi)->Arg(16000)->Arg(44100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
