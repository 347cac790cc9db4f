// Running many jobs in parallel: worker processes, each with the program's one engine of its own
// (the engine's work buffer is one per process), take the jobs one at a time from a shared
// counter, so a job computes exactly what it computes alone. One job's failure never stops the
// others; a worker that dies takes only its current job with it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/jobs.h"

struct BatchOptions {
    int nWorkers = 1;
    bool bForce = false;
};

struct JobReport {
    size_t nIndex = 0;
    JobOutcome outcome;
};

// Called in the parent, in the order the jobs finish.
using JobReported = std::function<void(const JobReport& report, size_t nFinished, size_t nTotal)>;

// Runs every job in worker processes forked from this one; each worker uses its copy of fft (the
// process's one engine). Returns one outcome per job, in the jobs' order. Empty when no worker could be
// started.
std::vector<JobOutcome> RunBatch(CXFFT& fft, const std::vector<Job>& jobs, const BatchOptions& options,
                                 const JobReported& reported);
