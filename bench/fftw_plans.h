// FFTW's single-precision in-place forward complex transform of each length, planned once with
// FFTW_MEASURE and kept for the whole benchmark run: the reference the engine is timed against.
#pragma once

#include <fftw3.h>

#include <map>
#include <memory>

struct FftwPlan {
    fftwf_complex* data = nullptr; // N entries, two floats each, real part first
    fftwf_plan plan = nullptr;
    explicit FftwPlan(int N)
    {
        data = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * N));
        plan = fftwf_plan_dft_1d(N, data, data, FFTW_FORWARD, FFTW_MEASURE);
    }
    ~FftwPlan()
    {
        fftwf_destroy_plan(plan);
        fftwf_free(data);
    }
    FftwPlan(const FftwPlan&) = delete;
    FftwPlan& operator=(const FftwPlan&) = delete;
};

// The plan of length N, made on first use. bFresh tells whether it was made by this call; planning
// with FFTW_MEASURE overwrites the buffer, so a caller fills its input then.
inline FftwPlan& PlanFor(int N, bool* bFresh = nullptr)
{
    static std::map<int, std::unique_ptr<FftwPlan>> plans;
    std::unique_ptr<FftwPlan>& plan = plans[N];
    if (bFresh)
        *bFresh = !plan;
    if (!plan)
        plan = std::make_unique<FftwPlan>(N);
    return *plan;
}
