#include "core/stft_overlap_add.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/ordered_blocks.h"

namespace stft_parts {

namespace {

// The frames in blocks on the request's threads, each block's result merged in block order.
class BlockRunner {
public:
    using BlockWork = std::function<void(FrameWorker& worker, int64_t first, int64_t end, std::vector<double>& result)>;
    using Merge = std::function<bool(int64_t first, int64_t end, std::vector<double>& result)>;

    BlockRunner(const Plan& plan, int64_t framesPerBlock) : plan(plan), nPerBlock(framesPerBlock) {}

    // False when cancelled; rethrows what a worker threw.
    bool Run(const BlockWork& work, const Merge& merge) const
    {
        const int64_t nBlocks = (plan.nFrames + nPerBlock - 1) / nPerBlock;
        auto range = [&](int64_t b) { return std::pair(b * nPerBlock, std::min(plan.nFrames, (b + 1) * nPerBlock)); };
        return OrderedBlocks<FrameWorker, std::vector<double>>::Run(
            nBlocks, plan.request.nThreads, [&] { return std::make_unique<FrameWorker>(plan); },
            [&](FrameWorker& worker, int64_t b, std::vector<double>& result) {
                const auto [first, end] = range(b);
                work(worker, first, end, result);
            },
            [&](int64_t b, std::vector<double>& result) {
                const auto [first, end] = range(b);
                return merge(first, end, result);
            });
    }

private:
    const Plan& plan;
    int64_t nPerBlock;
};

} // namespace

void RunFrames(Plan& plan, double meanSquare1, const SampleOut& out, const StftProgress& progress,
               StftOutcome& outcome)
{
    const StftRequest& request = plan.request;
    // Blocks of about 64k samples of output each.
    const int64_t perBlock = std::max<int64_t>(1, 65536 / request.H);
    BlockRunner runner(plan, perBlock);
    const bool averagePass = request.mode == StftMode::PhaseAverageMagnitude;
    const int64_t total = plan.nFrames * (averagePass ? 2 : 1);
    int64_t done = 0;
    auto report = [&](int64_t frames) {
        done += frames;
        return !progress || progress(done, total);
    };

    try {
        if (averagePass) {
            std::vector<double> sums(static_cast<size_t>(plan.geometry.Bins()), 0.0);
            const bool completed = runner.Run(
                [&](FrameWorker& worker, int64_t first, int64_t end, std::vector<double>& result) {
                    result.assign(sums.size(), 0.0);
                    worker.ReadBlock(first, end);
                    for (int64_t m = first; m < end; ++m)
                        worker.AddMagnitudes(m, result);
                },
                [&](int64_t first, int64_t end, std::vector<double>& result) {
                    for (size_t k = 0; k < sums.size(); ++k)
                        sums[k] += result[k];
                    return report(end - first);
                });
            if (!completed) {
                outcome.status = StftStatus::Cancelled;
                return;
            }
            plan.averageMagnitude.resize(sums.size());
            for (size_t k = 0; k < sums.size(); ++k)
                plan.averageMagnitude[k] = sums[k] / static_cast<double>(plan.nFrames);
        }

        // sum_m w^2[n - s_m] depends on n only through (n + L) mod H.
        plan.norm.assign(static_cast<size_t>(request.H), 0.0);
        for (int n = 0; n < request.L; ++n)
            plan.norm[static_cast<size_t>(n % request.H)] += plan.window[n] * plan.window[n];

        // A block's frames reach into the next block's first L - H samples; every other sample of
        // a block gets nothing from any other block, so the worker that made it finishes it
        // (divides it by the window energy) and the calling thread only adds the overlaps and
        // passes the samples on in order. The sums are those of adding every frame in order into
        // zeros.
        const int64_t overlap = request.L - request.H;
        // Divides values[i], sample start + i, for i in [from, to) by the window energy there.
        auto normalise = [&](double* values, int64_t start, int64_t from, int64_t to) {
            size_t r = static_cast<size_t>((start + from + request.L) % request.H);
            for (int64_t i = from; i < to; ++i) {
                values[i] = (0.0 + values[i]) / plan.norm[r];
                r = r + 1 == plan.norm.size() ? 0 : r + 1;
            }
        };
        OutputSink sink(out, request.scale);
        std::vector<double> tail(static_cast<size_t>(overlap), 0.0); // the last block's sums past its end
        const bool completed = runner.Run(
            [&](FrameWorker& worker, int64_t first, int64_t end, std::vector<double>& result) {
                const int64_t start = plan.geometry.FrameStart(first);
                result.assign(static_cast<size_t>(plan.geometry.FrameStart(end - 1) + request.L - start), 0.0);
                worker.ReadBlock(first, end);
                for (int64_t m = first; m < end; ++m)
                    worker.Synthesise(m, result, start);
                normalise(result.data(), start, overlap, plan.geometry.FrameStart(end) - start);
            },
            [&](int64_t first, int64_t end, std::vector<double>& result) {
                // Samples from the next block's first frame on get more from it (those of the last
                // block lie beyond the sound).
                const int64_t start = plan.geometry.FrameStart(first);
                const int64_t count = plan.geometry.FrameStart(end) - start;
                const int64_t head = std::min(overlap, count);
                for (int64_t i = 0; i < head; ++i)
                    result[static_cast<size_t>(i)] = tail[static_cast<size_t>(i)] + result[static_cast<size_t>(i)];
                normalise(result.data(), start, 0, head);
                std::copy(result.begin() + count, result.begin() + count + overlap, tail.begin());
                const int64_t from = std::clamp<int64_t>(-start, 0, count);
                const int64_t to = std::clamp<int64_t>(plan.nLength - start, from, count);
                sink.Put(result.data() + from, static_cast<size_t>(to - from));
                return report(end - first);
            });
        if (!completed) {
            outcome.status = StftStatus::Cancelled;
            return;
        }

        outcome.peak = sink.Peak();
        double gain = 1.0;
        if (request.scale == StftScale::Peak)
            gain = 32765.0 / std::max(sink.Peak(), 1e-20);
        else if (request.scale == StftScale::Rms)
            gain = sink.Rms() > 0.0 ? std::sqrt(meanSquare1) / sink.Rms() : 1.0;
        if (!sink.Complete(gain, request.nThreads)) {
            outcome.status = StftStatus::CannotWrite;
            return;
        }
        outcome.gain = gain;
        outcome.nClipped = sink.Clipped();
        outcome.nSamples = plan.nLength;
    } catch (const std::exception&) {
        outcome.status = StftStatus::CannotWrite;
        return;
    }
    outcome.status = StftStatus::Written;
}

} // namespace stft_parts
