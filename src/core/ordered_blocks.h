// Numbered blocks of work computed on threads, their results handed on in block order: the frame
// loops of the short-time synthesis and of the time-frequency view both run this way.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/thread_start.h"

// Runs blocks 0 .. nBlocks - 1 on nThreads threads (at most one per block); each block's result
// reaches merge on the calling thread in block order. Each thread makes its own Worker (its open
// sounds, transform plan and buffers) with makeWorker, on first use. At most two blocks per thread
// are in flight ahead of the merge, so memory does not grow with the number of blocks.
//
// The calling thread is one of the nThreads: between merges it makes blocks too, so that n threads
// share n cores without a merging thread of their own. Threads the system refuses to start are
// left out: the work is then shared by fewer, down to the calling thread alone.
//
// Returns false when merge returned false (the remaining blocks are not made); rethrows the first
// exception that makeWorker, work or merge threw, after every thread has ended.
template <class Worker, class Result>
class OrderedBlocks {
public:
    using MakeWorker = std::function<std::unique_ptr<Worker>()>;
    using Work = std::function<void(Worker& worker, int64_t block, Result& result)>;
    using Merge = std::function<bool(int64_t block, Result& result)>;

    static bool Run(int64_t nBlocks, int nThreads, const MakeWorker& makeWorker, const Work& work, const Merge& merge)
    {
        if (nBlocks <= 0)
            return true;
        const int threads = static_cast<int>(std::clamp<int64_t>(nThreads, 1, nBlocks));
        const int64_t window = 2 * static_cast<int64_t>(threads); // blocks ahead of the merge
        std::mutex mutex;
        std::condition_variable changed;
        std::map<int64_t, Result> ready;
        int64_t merged = 0;
        bool stop = false;
        std::exception_ptr failure;
        std::atomic<int64_t> next{0};

        auto fail = [&] {
            std::lock_guard lock(mutex);
            if (!failure)
                failure = std::current_exception();
            stop = true;
            changed.notify_all();
        };

        auto helper = [&] {
            try {
                std::unique_ptr<Worker> own;
                for (;;) {
                    const int64_t b = next.fetch_add(1);
                    if (b >= nBlocks)
                        return;
                    {
                        std::unique_lock lock(mutex);
                        changed.wait(lock, [&] { return stop || b < merged + window; });
                        if (stop)
                            return;
                    }
                    if (!own)
                        own = makeWorker();
                    Result result{};
                    work(*own, b, result);
                    std::lock_guard lock(mutex);
                    ready.emplace(b, std::move(result));
                    changed.notify_all();
                }
            } catch (...) {
                fail();
            }
        };

        // Helpers the system refuses to start are done without: the calling thread makes every
        // block that no helper takes.
        std::vector<std::thread> running;
        for (int t = 1; t < threads; ++t)
            if (!TryStartThread(running, helper))
                break;
        std::unique_ptr<Worker> own;
        bool completed = true;
        try {
            for (int64_t b = 0; b < nBlocks && completed; ++b) {
                std::unique_lock lock(mutex);
                while (!stop && ready.count(b) == 0) {
                    // Only blocks within the window ahead of the merge, as for the other threads.
                    const int64_t c = next.load() < std::min(nBlocks, merged + window) ? next.fetch_add(1) : nBlocks;
                    if (c >= nBlocks) {
                        changed.wait(lock, [&] { return stop || ready.count(b) > 0; });
                        break;
                    }
                    lock.unlock();
                    if (!own)
                        own = makeWorker();
                    Result made{};
                    work(*own, c, made);
                    lock.lock();
                    ready.emplace(c, std::move(made));
                }
                if (ready.count(b) == 0)
                    break; // a thread failed
                Result result = std::move(ready[b]);
                ready.erase(b);
                lock.unlock();
                const bool goOn = merge(b, result);
                lock.lock();
                ++merged;
                if (!goOn) {
                    stop = true;
                    completed = false;
                }
                changed.notify_all();
            }
        } catch (...) {
            fail();
        }
        {
            std::lock_guard lock(mutex);
            stop = true;
            changed.notify_all();
        }
        for (std::thread& thread : running)
            thread.join();
        if (failure)
            std::rethrow_exception(failure);
        return completed;
    }
};
