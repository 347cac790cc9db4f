// Running many jobs in parallel: workers, each with a job runner of its own (its own transform
// buffers and sound files), take the jobs one at a time from a shared counter, so a job computes
// exactly what it computes alone. One job's failure never stops the others, and every file is
// placed complete, so nothing a finished job wrote is lost whatever happens to another.
//
// Workers are threads of this process. They can also be forked processes, where a worker that dies
// takes only its current job with it; the batch benchmark runs both side by side.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/jobs.h"

enum class BatchWorkers { Threads, Processes };

struct BatchOptions {
    int nWorkers = 1; // at most one per job
    bool bForce = false;
    BatchWorkers workers = BatchWorkers::Threads;
};

struct JobReport {
    size_t nIndex = 0;
    JobOutcome outcome;
};

// Called on the calling thread (in the parent process), in the order the jobs finish, with standard
// error held for it (StderrWriteScope).
using JobReported = std::function<void(const JobReport& report, size_t nFinished, size_t nTotal)>;

// Runs every job on options.nWorkers workers. Returns one outcome per job, in the jobs' order. Empty
// when no worker could be started.
std::vector<JobOutcome> RunBatch(const std::vector<Job>& jobs, const BatchOptions& options,
                                 const JobReported& reported);
