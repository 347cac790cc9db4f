// Blocks computed on threads and merged in order: every block merged once, in order, whatever the
// threads' timing; a merge that says stop ends the run; a failure in any thread reaches the caller;
// memory stays bounded by the blocks in flight.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/ordered_blocks.h"

namespace {

struct Worker {
    explicit Worker(std::atomic<int>& made) { ++made; }
    int64_t blocksDone = 0;
};

using Blocks = OrderedBlocks<Worker, std::vector<int64_t>>;

// A block's result: its number, after a delay that makes later blocks finish before earlier ones.
void SlowWork(Worker& worker, int64_t b, std::vector<int64_t>& result)
{
    std::this_thread::sleep_for(std::chrono::microseconds((b % 3 == 0) ? 2000 : 100));
    ++worker.blocksDone;
    result.assign(1, b);
}

TEST(OrderedBlocks, MergesEveryBlockOnceInOrderOnAnyNumberOfThreads)
{
    for (const int threads : {1, 2, 3, 8}) {
        for (const int64_t blocks : {int64_t{0}, int64_t{1}, int64_t{2}, int64_t{37}}) {
            std::atomic<int> made{0};
            std::vector<int64_t> merged;
            const bool completed = Blocks::Run(
                blocks, threads, [&] { return std::make_unique<Worker>(made); }, SlowWork,
                [&](int64_t b, std::vector<int64_t>& result) {
                    EXPECT_EQ(result, std::vector<int64_t>{b});
                    merged.push_back(b);
                    return true;
                });
            EXPECT_TRUE(completed);
            std::vector<int64_t> expected(static_cast<size_t>(blocks));
            for (int64_t b = 0; b < blocks; ++b)
                expected[static_cast<size_t>(b)] = b;
            EXPECT_EQ(merged, expected) << threads << " threads, " << blocks << " blocks";
            // A worker per thread that made a block, never more threads than blocks.
            EXPECT_LE(made.load(), std::min<int64_t>(threads, blocks)) << threads << " threads, " << blocks << " blocks";
        }
    }
}

TEST(OrderedBlocks, AMergeThatSaysStopEndsTheRun)
{
    std::atomic<int> made{0};
    std::atomic<int64_t> worked{0};
    std::vector<int64_t> merged;
    const bool completed = Blocks::Run(
        1000, 3, [&] { return std::make_unique<Worker>(made); },
        [&](Worker& w, int64_t b, std::vector<int64_t>& r) {
            ++worked;
            SlowWork(w, b, r);
        },
        [&](int64_t b, std::vector<int64_t>&) {
            merged.push_back(b);
            return b < 4;
        });
    EXPECT_FALSE(completed);
    EXPECT_EQ(merged, (std::vector<int64_t>{0, 1, 2, 3, 4}));
    // No more than the blocks within reach of the merge were made: two per thread ahead of it.
    EXPECT_LE(worked.load(), 5 + 2 * 3);
}

TEST(OrderedBlocks, AFailureInAnyThreadReachesTheCaller)
{
    struct Case {
        const char* where;
        int threads;
        int64_t failingBlock;
        bool failInMake;
    };
    for (const Case& c : {Case{"one thread, work", 1, 5, false}, Case{"three threads, work", 3, 7, false},
                          Case{"three threads, first block", 3, 0, false}, Case{"two threads, making a worker", 2, -1, true}}) {
        std::atomic<int> made{0};
        int64_t lastMerged = -1;
        auto run = [&] {
            return Blocks::Run(
                50, c.threads,
                [&]() -> std::unique_ptr<Worker> {
                    if (c.failInMake)
                        throw std::runtime_error("no worker");
                    return std::make_unique<Worker>(made);
                },
                [&](Worker& w, int64_t b, std::vector<int64_t>& r) {
                    if (b == c.failingBlock)
                        throw std::runtime_error("block failed");
                    SlowWork(w, b, r);
                },
                [&](int64_t b, std::vector<int64_t>&) {
                    lastMerged = b;
                    return true;
                });
        };
        if (c.failInMake) {
            EXPECT_THROW(run(), std::runtime_error) << c.where;
            EXPECT_EQ(lastMerged, -1) << c.where;
        } else {
            EXPECT_THROW(run(), std::runtime_error) << c.where;
            EXPECT_LT(lastMerged, c.failingBlock) << c.where << ": nothing merged past the failed block";
        }
    }
}

// The results waiting to be merged stay within two per thread, however slow the merge.
TEST(OrderedBlocks, BlocksInFlightStayBounded)
{
    std::atomic<int> made{0};
    std::atomic<int> alive{0};
    int most = 0;
    struct Counted {
        std::atomic<int>* alive = nullptr;
    };
    const int threads = 3;
    OrderedBlocks<Worker, std::shared_ptr<Counted>>::Run(
        60, threads, [&] { return std::make_unique<Worker>(made); },
        [&](Worker&, int64_t, std::shared_ptr<Counted>& r) {
            ++alive;
            r = std::shared_ptr<Counted>(new Counted{&alive}, [](Counted* p) {
                --*p->alive;
                delete p;
            });
        },
        [&](int64_t, std::shared_ptr<Counted>& r) {
            most = std::max(most, alive.load());
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            r.reset();
            return true;
        });
    EXPECT_GT(most, 1) << "the threads worked ahead of the merge";
    EXPECT_LE(most, 2 * threads + 1);
    EXPECT_EQ(alive.load(), 0);
}

} // namespace
