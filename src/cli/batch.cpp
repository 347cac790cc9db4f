/*
 * Runs a list of jobs either on threads of this process or in forked worker processes, each worker
 * taking job indices from one shared atomic counter so that no index is taken twice. Thread
 * workers queue their results under a mutex; process workers send escaped one-line records through
 * a pipe. The calling thread alone stores each result at its index and calls the reporter with a
 * running count. Once every worker has ended, each job without a result is failed with
 * Msg::WorkerEnded. When no worker can start, or shared memory or the pipe cannot be made, the
 * result is empty.
 */
#include "cli/batch.h"

#include <atomic>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/messages.h"
#include "sound/stderr_silencer.h"

namespace {

// A record from a worker: "index \t ok \t sha256 \t output \t message \n", tabs and line breaks
// inside the fields written as \t and \n. One write() of at most PIPE_BUF bytes, so the records of
// several workers never mix.
std::string Escape(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        // Backslashes are doubled first, so a field that holds a backslash followed by 't' comes
        // back as those two characters and not as a tab.
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An escaped character other than t or n stands for itself, which is how a doubled
        // backslash becomes one; a lone backslash at the end stays as it is.
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char c = text[++i];
            out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string Record(size_t index, const JobOutcome& o)
{
    std::string record = std::to_string(index) + "\t" + (o.bOk ? "1" : "0") + "\t" + o.sha256 + "\t" +
                         Escape(o.output) + "\t";
    std::string message = Escape(o.message);
    // Room for the message so that the record with its line break fits in PIPE_BUF bytes: with
    // PIPE_BUF 4096 and a 100-byte head, the message is cut to 3995 bytes. A head of PIPE_BUF - 1
    // bytes or more leaves no room.
    const size_t room = PIPE_BUF - 1 > record.size() ? PIPE_BUF - 1 - record.size() : 0;
    if (message.size() > room)
        message.resize(room);
    // Dropping every trailing backslash also drops any whole escaped backslash at the end, so no
    // escape is left cut in half.
    while (!message.empty() && message.back() == '\\') // never end on half an escape
        message.pop_back();
    return record + message + "\n";
}

bool ParseRecord(const std::string& line, size_t& index, JobOutcome& o)
{
    std::vector<std::string> parts(1);
    for (const char c : line) {
        // Only the first four tabs split; the escaped fields hold no raw tab, and a record with
        // fewer than five fields is rejected.
        if (c == '\t' && parts.size() < 5)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    if (parts.size() != 5)
        return false;
    index = std::stoul(parts[0]);
    o.bOk = parts[1] == "1";
    o.sha256 = parts[2];
    o.output = Unescape(parts[3]);
    o.message = Unescape(parts[4]);
    return true;
}

[[noreturn]] void WorkerMain(const std::vector<Job>& jobs, const BatchOptions& options,
                             std::atomic<size_t>* next, int fd)
{
    JobRunner runner;
    for (;;) {
        // Each index is handed out once across all workers; in the process mode the counter lies
        // in memory shared with the parent and the other children.
        const size_t index = next->fetch_add(1);
        if (index >= jobs.size())
            break;
        JobOutcome outcome;
        try {
            outcome = runner.Run(jobs[index], options.bForce);
        } catch (const std::exception& e) {
            // A throwing job still gets a record, holding the exception's text as its message.
            outcome.message = e.what();
        }
        const std::string record = Record(index, outcome);
        for (size_t done = 0; done < record.size();) {
            const ssize_t n = write(fd, record.data() + done, record.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            // On a write error the child exits with 1; the jobs it took then have no record and
            // the parent reports them as unfinished.
            if (n <= 0)
                _exit(1);
            done += static_cast<size_t>(n);
        }
    }
    // Folders are flushed explicitly because _exit skips the runner's destructor.
    runner.FlushFolders(); // _exit runs no destructor
    // The child leaves through _exit, so it never returns into the parent's code.
    _exit(0);
}

// Reports one finished job on the calling thread.
void Report(const JobReported& reported, const JobReport& report, size_t finished, size_t total)
{
    if (!reported)
        return;
    StderrWriteScope terminal;
    reported(report, finished, total);
}

// Jobs that no worker finished (their worker died, or none could start) fail with a plain text.
void ReportUnfinished(std::vector<JobOutcome>& outcomes, const std::vector<bool>& done, size_t& finished,
                      const JobReported& reported)
{
    // Each job left without a result keeps the count rising, so the reporter's last call shows
    // finished equal to the total.
    for (size_t i = 0; i < outcomes.size(); ++i) {
        if (!done[i]) {
            outcomes[i].bOk = false;
            outcomes[i].message = Text(Msg::WorkerEnded);
            ++finished;
            Report(reported, JobReport{i, outcomes[i]}, finished, outcomes.size());
        }
    }
}

std::vector<JobOutcome> RunOnThreads(const std::vector<Job>& jobs, const BatchOptions& options,
                                     const JobReported& reported)
{
    const size_t total = jobs.size();
    std::vector<JobOutcome> outcomes(total);
    std::vector<bool> done(total, false);
    std::atomic<size_t> next{0};

    // Finished jobs wait here for the calling thread, which reports them.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<JobReport> finishedJobs;
    int nRunning = 0;

    auto worker = [&] {
        try {
            // The runner ends at the close of this block, before nRunning falls, so its folders
            // are flushed before the calling thread can see the worker as ended.
            JobRunner runner; // folders are flushed when it ends, before the worker says so
            for (;;) {
                const size_t index = next.fetch_add(1);
                if (index >= total)
                    break;
                JobOutcome outcome;
                try {
                    outcome = runner.Run(jobs[index], options.bForce);
                } catch (const std::exception& e) {
                    outcome.message = e.what();
                }
                // The lock is held only to queue the result, never while a job runs.
                std::lock_guard lock(mutex);
                finishedJobs.push_back(JobReport{index, std::move(outcome)});
                changed.notify_one();
            }
        } catch (const std::exception&) {
            // No runner (memory): the other workers take the jobs; any left are reported below.
        }
        std::lock_guard lock(mutex);
        --nRunning;
        changed.notify_one();
    };

    // Between 1 and the number of jobs: 8 workers for 3 jobs start 3; 0 workers start 1.
    const int nWorkers = std::max(1, std::min<int>(options.nWorkers, static_cast<int>(total)));
    std::vector<std::thread> threads;
    for (int w = 0; w < nWorkers; ++w) {
        try {
            // Holding the lock across the start and the count makes a worker that ends at once
            // wait to decrement nRunning until it has been counted; a failed start counts nothing.
            std::lock_guard lock(mutex);
            threads.emplace_back(worker);
            ++nRunning;
        } catch (const std::system_error&) {
            break;
        }
    }
    if (threads.empty())
        return {};

    size_t finished = 0;
    std::unique_lock lock(mutex);
    for (;;) {
        // The loop ends only with the queue empty and no worker running, so every queued result is
        // reported first.
        changed.wait(lock, [&] { return !finishedJobs.empty() || nRunning == 0; });
        if (finishedJobs.empty())
            break;
        JobReport report = std::move(finishedJobs.front());
        finishedJobs.pop_front();
        // The lock is released while reporting so that workers can keep queueing.
        lock.unlock();
        done[report.nIndex] = true;
        outcomes[report.nIndex] = report.outcome;
        ++finished;
        Report(reported, report, finished, total);
        lock.lock();
    }
    lock.unlock();
    for (std::thread& thread : threads)
        thread.join();
    ReportUnfinished(outcomes, done, finished, reported);
    return outcomes;
}

std::vector<JobOutcome> RunInProcesses(const std::vector<Job>& jobs, const BatchOptions& options,
                                       const JobReported& reported)
{
    const size_t total = jobs.size();
    std::vector<JobOutcome> outcomes(total);
    std::vector<bool> done(total, false);
    if (total == 0)
        return outcomes;

    // An anonymous shared mapping, so the counter built in it by placement new is the same object
    // for the parent and every forked child.
    void* shared = mmap(nullptr, sizeof(std::atomic<size_t>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        return {};
    auto* next = new (shared) std::atomic<size_t>(0);
    int fds[2];
    if (pipe(fds) != 0) {
        munmap(shared, sizeof(std::atomic<size_t>));
        return {};
    }
    // Flushing before fork keeps output buffered in the parent from also being written by each
    // child.
    std::fflush(nullptr); // nothing buffered is written twice by the children
    const int nWorkers = std::max(1, std::min<int>(options.nWorkers, static_cast<int>(total)));
    std::vector<pid_t> workers;
    for (int w = 0; w < nWorkers; ++w) {
        const pid_t pid = fork();
        // The child keeps only the write end and never returns from WorkerMain.
        if (pid == 0) {
            close(fds[0]);
            WorkerMain(jobs, options, next, fds[1]);
        }
        // A failed fork is skipped; fewer workers then share the jobs.
        if (pid > 0)
            workers.push_back(pid);
    }
    // With the parent's write end closed, read returns 0 once every child has closed its own end.
    close(fds[1]);
    if (workers.empty()) {
        close(fds[0]);
        munmap(shared, sizeof(std::atomic<size_t>));
        return {};
    }

    // Records until every worker has closed its end of the pipe.
    size_t finished = 0;
    std::string pending;
    char buffer[8192];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(n));
        // A record may arrive split across reads; the incomplete tail waits in pending.
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            size_t index = 0;
            JobOutcome outcome;
            // Malformed records, indices out of range and a second record for the same job are
            // dropped.
            if (!ParseRecord(line, index, outcome) || index >= total || done[index])
                continue;
            done[index] = true;
            outcomes[index] = outcome;
            ++finished;
            Report(reported, JobReport{index, outcome}, finished, total);
        }
    }
    close(fds[0]);
    // Each child is reaped, retrying a wait cut short by a signal.
    for (const pid_t pid : workers) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    munmap(shared, sizeof(std::atomic<size_t>));

    // A job taken by a worker that died has no record.
    ReportUnfinished(outcomes, done, finished, reported);
    return outcomes;
}

} // namespace

std::vector<JobOutcome> RunBatch(const std::vector<Job>& jobs, const BatchOptions& options,
                                 const JobReported& reported)
{
    if (jobs.empty())
        return {};
    // Any value other than BatchWorkers::Threads runs the jobs in processes.
    return options.workers == BatchWorkers::Threads ? RunOnThreads(jobs, options, reported)
                                                    : RunInProcesses(jobs, options, reported);
}
