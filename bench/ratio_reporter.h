// A console reporter that also keeps every repetition's time per iteration (or, with
// --benchmark_report_aggregates_only, the median aggregate), so that a table of median times and
// their ratio to a reference benchmark can be printed after the runs.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Prints like the console reporter and keeps every repetition's time per iteration, so that the
// ratio table can be printed from the medians once all runs are done.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            const std::string key = run.run_name.function_name + "/" + run.run_name.args;
            const double iterations = static_cast<double>(run.iterations);
            if (run.run_type == Run::RT_Iteration) {
                times_[key].push_back(run.real_accumulated_time / iterations);
                cpuTimes_[key].push_back(run.cpu_accumulated_time / iterations);
            } else if (run.aggregate_name == "median") {
                // The median over the repetitions, accumulated over one repetition's iterations.
                medians_[key] = run.real_accumulated_time / iterations;
                cpuMedians_[key] = run.cpu_accumulated_time / iterations;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Median real (or CPU) time per iteration in seconds, or 0 when the benchmark did not run.
    double Median(const std::string& key, bool cpu = false) const
    {
        const auto& medians = cpu ? cpuMedians_ : medians_;
        if (const auto m = medians.find(key); m != medians.end())
            return m->second;
        const auto& times = cpu ? cpuTimes_ : times_;
        const auto it = times.find(key);
        if (it == times.end() || it->second.empty())
            return 0.0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    }

    // One line per size: median real time of `ours`/<N> and of `reference`/<N> in microseconds and
    // their ratio, then the ratio of the median CPU times (steadier on a loaded machine), then the
    // largest ratio allowed for N (target(N), 0 for none) and whether the real-time ratio keeps it.
    template <typename Sizes, typename Target>
    void PrintRatios(const char* label, const std::string& ours, const std::string& reference,
                     const Sizes& sizes, Target target) const
    {
        std::printf("\n%8s %16s %16s %8s %10s %8s\n", "N", (std::string(label) + " us").c_str(), "FFTW-based us",
                    "ratio", "cpu ratio", "target");
        for (const int N : sizes) {
            const double a = Median(ours + "/" + std::to_string(N));
            const double b = Median(reference + "/" + std::to_string(N));
            const double ca = Median(ours + "/" + std::to_string(N), true);
            const double cb = Median(reference + "/" + std::to_string(N), true);
            if (a <= 0.0 || b <= 0.0 || cb <= 0.0)
                continue;
            std::printf("%8d %16.3f %16.3f %8.2f %10.2f", N, a * 1e6, b * 1e6, a / b, ca / cb);
            const double limit = target(N);
            if (limit > 0.0)
                std::printf(" %8.2f %s", limit, a / b <= limit ? "met" : "MISSED");
            std::printf("\n");
        }
    }

    template <typename Sizes>
    void PrintRatios(const char* label, const std::string& ours, const std::string& reference,
                     const Sizes& sizes) const
    {
        PrintRatios(label, ours, reference, sizes, [](int) { return 0.0; });
    }

private:
    std::map<std::string, std::vector<double>> times_;
    std::map<std::string, std::vector<double>> cpuTimes_;
    std::map<std::string, double> medians_;
    std::map<std::string, double> cpuMedians_;
};
