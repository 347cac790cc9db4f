// A console reporter that also keeps every repetition's time per iteration, so that a table of
// median times and their ratio to a reference benchmark can be printed after the runs.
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

    // One line per size: median of `ours`/<N> and of `reference`/<N> in microseconds, and their ratio.
    template <typename Sizes>
    void PrintRatios(const char* label, const std::string& ours, const std::string& reference,
                     const Sizes& sizes) const
    {
        std::printf("\n%8s %16s %16s %8s\n", "N", (std::string(label) + " us").c_str(), "FFTW-based us", "ratio");
        for (const int N : sizes) {
            const double a = Median(ours + "/" + std::to_string(N));
            const double b = Median(reference + "/" + std::to_string(N));
            if (a > 0.0 && b > 0.0)
                std::printf("%8d %16.3f %16.3f %8.2f\n", N, a * 1e6, b * 1e6, a / b);
        }
    }

private:
    std::map<std::string, std::vector<double>> times_;
};
