#include "core/stft_synthesis.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <unistd.h>

#include "core/messages.h"
#include "core/ordered_blocks.h"
#include "core/value_checks.h"
#include "engine/bin_magnitudes.h"
#include "engine/fft_paths.h"
#include "engine/stft.h"
#include "sound/xwave.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);

// SplitMix64's finaliser: a well-mixed 64-bit value from any 64-bit input.
uint64_t Mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Uniform in [0, 1) from 53 bits.
double Unit(uint64_t bits) { return static_cast<double>(bits >> 11) * 0x1.0p-53; }

// One sound as the synthesis reads it: the first nLength values of its frames (channel means on the
// 16-bit scale, zero beyond nLength), plus white noise of standard deviation fSigma. The values come
// from pValues when the sound is held in memory, else from the open file.
struct SoundReader {
    CXWave wave;
    const float* pValues = nullptr;
    int nSource = 0;
    int64_t nLength = 0;
    double fSigma = 0.0;
    uint64_t nSeed = 0;
    std::vector<FFTComplex> decoded;

    // values[0 .. count-1] = sample start + i.
    void Read(int64_t start, int count, float* values)
    {
        decoded.resize(static_cast<size_t>(count));
        const int64_t from = std::max<int64_t>(start, 0);
        const int64_t to = std::min<int64_t>(start + count, nLength);
        std::fill_n(values, count, 0.0f);
        if (from < to && pValues) {
            std::copy(pValues + from, pValues + to, values + (from - start));
        } else if (from < to) {
            wave.DecodeWindowValues(static_cast<int32_t>(from), static_cast<int32_t>(to - from), decoded.data());
            for (int64_t n = from; n < to; ++n)
                values[n - start] = decoded[static_cast<size_t>(n - from)].re;
        }
        if (fSigma > 0.0)
            for (int64_t n = from; n < to; ++n)
                values[n - start] = static_cast<float>(values[n - start] + fSigma * StftNoise(nSeed, nSource, n));
    }
};

struct Plan {
    StftRequest request;
    StftGeometry geometry;
    std::vector<double> window;
    std::vector<double> norm; // sum_m w^2 at sample n, by (n + L) mod H
    int64_t nLength = 0;      // of the output
    int64_t nFrames = 0;
    double sigma[2] = {0.0, 0.0};
    std::vector<double> averageMagnitude; // PhaseAverageMagnitude
    const float* values[2] = {nullptr, nullptr}; // sounds held in memory, else null (read from the files)
};

// Everything a thread needs for frames: its transform work and its own open sounds.
class FrameWorker {
public:
    explicit FrameWorker(const Plan& plan) : plan(plan), work(plan.geometry, plan.window)
    {
        const int sounds = StftModeUsesTwoSounds(plan.request.mode) ? 2 : 1;
        for (int s = 0; s < sounds; ++s) {
            readers[s].wave.bShowMessages = false; // the first opening has reported any problem
            readers[s].pValues = plan.values[s];
            if (!plan.values[s] && !readers[s].wave.Open(s == 0 ? plan.request.path1 : plan.request.path2))
                throw std::runtime_error("a sound did not open again");
            readers[s].nSource = s;
            readers[s].nLength = plan.nLength;
            readers[s].fSigma = plan.sigma[s];
            readers[s].nSeed = plan.request.seed;
        }
        bins1.resize(static_cast<size_t>(plan.geometry.Bins()));
        bins2.resize(bins1.size());
        magnitudes1.resize(bins1.size());
        magnitudes2.resize(bins1.size());
    }

    // Reads the samples of frames first .. end-1 of each sound once, for the frames that follow
    // (neighbouring frames overlap: at a hop of L/4 each sample lies under four of them).
    void ReadBlock(int64_t first, int64_t end)
    {
        blockStart = plan.geometry.FrameStart(first);
        const int span = static_cast<int>(plan.geometry.FrameStart(end - 1) + plan.geometry.L - blockStart);
        for (int s = 0; s < (StftModeUsesTwoSounds(plan.request.mode) ? 2 : 1); ++s) {
            blockValues[s].resize(static_cast<size_t>(span));
            readers[s].Read(blockStart, span, blockValues[s].data());
        }
    }

    // Adds frame m's output into segment, which starts at sample segmentStart; m lies in the block
    // last read.
    void Synthesise(int64_t m, std::vector<double>& segment, int64_t segmentStart)
    {
        const int64_t start = plan.geometry.FrameStart(m);
        Analyse(0, start, bins1.data());
        if (plan.request.mode == StftMode::Swap)
            Analyse(1, start, bins2.data());
        Modify(m);
        work.SynthesiseAdd(bins1.data(), segment.data() + (start - segmentStart));
    }

    // Adds |X| of frame m of sound 1 into sums (Bins() entries); m lies in the block last read.
    void AddMagnitudes(int64_t m, std::vector<double>& sums)
    {
        Analyse(0, plan.geometry.FrameStart(m), bins1.data());
        bin_magnitudes::Magnitudes(ActiveFftPath(), bins1.data(), static_cast<int>(sums.size()), magnitudes1.data());
        for (size_t k = 0; k < sums.size(); ++k)
            sums[k] += magnitudes1[k];
    }

private:
    void Analyse(int source, int64_t start, FFTComplex* bins)
    {
        work.Analyse(blockValues[source].data() + (start - blockStart), bins);
    }

    // bins1 becomes the spectrum of the output frame m: per bin, in double precision and rounded
    // to float once, the magnitude |X1| = hypot(re, im) of the mode's choice with the phase of the
    // mode's choice (a phase factor re/|X| and im/|X|, or an angle's cosine and sine).
    void Modify(int64_t m)
    {
        const int B = plan.geometry.Bins();
        const FftPath path = ActiveFftPath();
        switch (plan.request.mode) {
        case StftMode::Identity:
            return;
        case StftMode::Swap:
            bin_magnitudes::Magnitudes(path, bins1.data(), B, magnitudes1.data());
            bin_magnitudes::Magnitudes(path, bins2.data(), B, magnitudes2.data());
            bin_magnitudes::Rescale(path, bins2.data(), magnitudes2.data(), magnitudes1.data(), B, bins1.data());
            return;
        case StftMode::MagnitudeZeroPhase:
            bin_magnitudes::Magnitudes(path, bins1.data(), B, magnitudes1.data());
            for (int k = 0; k < B; ++k)
                bins1[k] = FFTComplex{static_cast<float>(magnitudes1[k]), 0.0f};
            return;
        case StftMode::MagnitudeRandomPhase:
            bin_magnitudes::Magnitudes(path, bins1.data(), B, magnitudes1.data());
            for (int k = 0; k < B; ++k) {
                const double theta = StftRandomPhase(plan.request.seed, m, k);
                bins1[k] = FFTComplex{static_cast<float>(magnitudes1[k] * std::cos(theta)),
                                      static_cast<float>(magnitudes1[k] * std::sin(theta))};
            }
            return;
        case StftMode::PhaseUnitMagnitude:
        case StftMode::PhaseAverageMagnitude:
            bin_magnitudes::Magnitudes(path, bins1.data(), B, magnitudes1.data());
            bin_magnitudes::Rescale(path, bins1.data(), magnitudes1.data(),
                                    plan.request.mode == StftMode::PhaseUnitMagnitude ? nullptr
                                                                                     : plan.averageMagnitude.data(),
                                    B, bins1.data());
            return;
        }
    }

    const Plan& plan;
    StftFrameWork work;
    SoundReader readers[2];
    std::vector<float> blockValues[2]; // each sound's samples from blockStart on
    int64_t blockStart = 0;
    std::vector<FFTComplex> bins1, bins2;
    std::vector<double> magnitudes1, magnitudes2; // |bins1|, |bins2|
};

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

// Rounded to the nearest sample value, values[i] * gain into samples[i]; values beyond the range
// are held at its limits. Returns how many were.
template <class Value>
int64_t RoundSamples(const Value* values, size_t count, double gain, int16_t* samples)
{
    int64_t clipped = 0;
    for (size_t i = 0; i < count; ++i) {
        const double v = std::nearbyint(static_cast<double>(values[i]) * gain);
        if (v > 32767.0) {
            samples[i] = 32767;
            ++clipped;
        } else if (v < -32768.0) {
            samples[i] = -32768;
            ++clipped;
        } else {
            samples[i] = static_cast<int16_t>(v);
        }
    }
    return clipped;
}

// Where the finished 16-bit samples go, a block at a time: false when they could not be kept.
using SampleOut = std::function<bool(const int16_t* samples, size_t count)>;

// The output samples as they are finished: straight into the file when no gain is to come, else
// as floats in an unnamed temporary file until the gain is known.
class OutputSink {
public:
    OutputSink(const SampleOut& out, StftScale scale) : out(out), scale(scale)
    {
        if (scale != StftScale::None) {
            spill.reset(std::tmpfile());
            if (!spill)
                Fail();
        }
    }

    void Put(const double* values, size_t count)
    {
        if (bFailed)
            return;
        for (size_t i = 0; i < count; ++i)
            peak = PeakWith(peak, values[i]);
        if (scale == StftScale::Rms) // in order: the level is that of this one sum
            for (size_t i = 0; i < count; ++i)
                sumSquares += values[i] * values[i];
        nCount += static_cast<int64_t>(count);
        if (scale == StftScale::None) {
            samples.resize(count);
            nClipped += RoundSamples(values, count, 1.0, samples.data());
            if (!out(samples.data(), count))
                bFailed = true;
            return;
        }
        floats.assign(values, values + count);
        if (std::fwrite(floats.data(), sizeof(float), count, spill.get()) != count)
            Fail();
    }

    // Writes what was held, scaled by gain. The held values are read back and rounded in chunks
    // on nThreads threads at once (each sample on its own, so in any order), and the chunks are
    // written in order.
    bool Complete(double gain, int nThreads)
    {
        if (bFailed)
            return false;
        if (scale == StftScale::None)
            return true;
        if (std::fflush(spill.get()) != 0) {
            Fail();
            return false;
        }
        const int fd = fileno(spill.get());
        constexpr int64_t kChunk = 1 << 18;
        const size_t T = static_cast<size_t>(std::max(1, nThreads));
        std::vector<std::vector<float>> held(T);
        std::vector<std::vector<int16_t>> rounded(T);
        std::vector<int64_t> clipped(T, 0);
        std::vector<char> read(T, 1);
        for (int64_t from = 0; from < nCount; from += static_cast<int64_t>(T) * kChunk) {
            auto round = [&](size_t t) {
                const int64_t first = from + static_cast<int64_t>(t) * kChunk;
                const size_t count = static_cast<size_t>(std::clamp<int64_t>(nCount - first, 0, kChunk));
                held[t].resize(count);
                rounded[t].resize(count);
                read[t] = ReadHeld(fd, first, held[t]);
                if (read[t])
                    clipped[t] += RoundSamples(held[t].data(), count, gain, rounded[t].data());
            };
            std::vector<std::thread> helpers;
            for (size_t t = 1; t < T; ++t)
                helpers.emplace_back(round, t);
            round(0);
            for (std::thread& helper : helpers)
                helper.join();
            for (size_t t = 0; t < T; ++t)
                if (!read[t] || !out(rounded[t].data(), rounded[t].size()))
                    return false;
        }
        for (const int64_t count : clipped)
            nClipped += count;
        return true;
    }

    double Peak() const { return peak; }
    // Of the samples put, for a sink that scales to a level (StftScale::Rms), else 0.
    double Rms() const { return nCount > 0 ? std::sqrt(sumSquares / static_cast<double>(nCount)) : 0.0; }
    int64_t Clipped() const { return nClipped; }

private:
    // The held values could not be kept: the system's reason goes with the file's failure.
    void Fail()
    {
        NoteSynthWriteError(errno);
        bFailed = true;
    }

    // values.size() held values from value number first on.
    static bool ReadHeld(int fd, int64_t first, std::vector<float>& values)
    {
        auto* bytes = reinterpret_cast<char*>(values.data());
        const size_t size = values.size() * sizeof(float);
        for (size_t done = 0; done < size;) {
            const ssize_t got = pread(fd, bytes + done, size - done, static_cast<off_t>(first * 4 + done));
            if (got <= 0)
                return false;
            done += static_cast<size_t>(got);
        }
        return true;
    }

    struct FileClose {
        void operator()(FILE* f) const { std::fclose(f); }
    };
    const SampleOut& out;
    StftScale scale;
    std::unique_ptr<FILE, FileClose> spill;
    std::vector<float> floats;
    std::vector<int16_t> samples;
    double peak = 0.0, sumSquares = 0.0;
    int64_t nCount = 0, nClipped = 0;
    bool bFailed = false;
};

// Mean square of the first n values of a sound (its own values, without noise).
double MeanSquare(CXWave& wave, int64_t n)
{
    std::vector<FFTComplex> block(65536);
    double sum = 0.0;
    for (int64_t from = 0; from < n; from += 65536) {
        const int count = static_cast<int>(std::min<int64_t>(65536, n - from));
        wave.DecodeWindowValues(static_cast<int32_t>(from), count, block.data());
        for (int i = 0; i < count; ++i)
            sum += static_cast<double>(block[i].re) * block[i].re;
    }
    return n > 0 ? sum / static_cast<double>(n) : 0.0;
}

// The same of values held in memory.
double MeanSquare(const float* values, int64_t n)
{
    double sum = 0.0;
    for (int64_t i = 0; i < n; ++i)
        sum += static_cast<double>(values[i]) * values[i];
    return n > 0 ? sum / static_cast<double>(n) : 0.0;
}

// The plan of a checked request, before its sounds are known.
Plan PlanOf(const StftRequest& request, StftOutcome& outcome)
{
    Plan plan;
    plan.request = request;
    plan.geometry = StftGeometry{request.L, request.H, StftTransformLength(request.L, request.padFactor)};
    plan.window = MakeWindow(request.window, request.L);
    outcome.M = plan.geometry.M;
    return plan;
}

// Sets the output's length and frames from the shorter sound's frames; false (with the status)
// for a sound without frames or shorter than the window.
bool SetLength(Plan& plan, int64_t nLength, StftOutcome& outcome)
{
    plan.nLength = nLength;
    if (plan.nLength <= 0) {
        outcome.status = StftStatus::EmptySound;
        return false;
    }
    if (plan.nLength < plan.request.L) {
        outcome.status = StftStatus::ShorterThanWindow;
        return false;
    }
    plan.nFrames = plan.geometry.FrameCount(plan.nLength);
    outcome.nFrames = plan.nFrames;
    return true;
}

// The noise levels for the SNR from the sounds' mean squares (meanSquare2 for a second sound only).
void SetNoise(Plan& plan, double meanSquare1, double meanSquare2)
{
    if (!plan.request.snrDb)
        return;
    const double ratio = std::pow(10.0, *plan.request.snrDb / 10.0);
    plan.sigma[0] = std::sqrt(meanSquare1 / ratio);
    if (StftModeUsesTwoSounds(plan.request.mode))
        plan.sigma[1] = std::sqrt(meanSquare2 / ratio);
}

// Every frame of the plan analysed, modified and overlap-added; the scaled samples go to out.
// meanSquare1: sound 1's mean square (used by the RMS scale). Sets outcome's status (Written,
// Cancelled, CannotWrite), gain, clipped and sample count.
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

} // namespace

const char* StftModeName(StftMode mode)
{
    switch (mode) {
    case StftMode::Swap: return "swap";
    case StftMode::MagnitudeZeroPhase: return "magnitude-zero-phase";
    case StftMode::MagnitudeRandomPhase: return "magnitude-random-phase";
    case StftMode::PhaseUnitMagnitude: return "phase-unit-magnitude";
    case StftMode::PhaseAverageMagnitude: return "phase-average-magnitude";
    case StftMode::Identity: return "identity";
    }
    return "?";
}

std::optional<StftMode> StftModeFromName(std::string_view name)
{
    for (const StftMode mode : {StftMode::Swap, StftMode::MagnitudeZeroPhase, StftMode::MagnitudeRandomPhase,
                                StftMode::PhaseUnitMagnitude, StftMode::PhaseAverageMagnitude, StftMode::Identity})
        if (name == StftModeName(mode))
            return mode;
    return std::nullopt;
}

const char* StftScaleName(StftScale scale)
{
    return scale == StftScale::Peak ? "peak" : scale == StftScale::Rms ? "rms" : "none";
}

std::optional<StftScale> StftScaleFromName(std::string_view name)
{
    for (const StftScale scale : {StftScale::Peak, StftScale::Rms, StftScale::None})
        if (name == StftScaleName(scale))
            return scale;
    return std::nullopt;
}

std::string StftStatusText(StftStatus status, const StftRequest& r, int64_t nSoundFrames)
{
    switch (status) {
    case StftStatus::BadLength: return Text(Msg::StftBadLength, {std::to_string(r.L)});
    case StftStatus::BadHop: return Text(Msg::StftBadHop, {std::to_string(r.L), std::to_string(r.H)});
    case StftStatus::BadPadding: return Text(Msg::StftBadPadding);
    case StftStatus::BadParameter: return Text(Msg::StftBadWindow, {ShapeName(r.window.shape)});
    case StftStatus::BadSnr: return SnrRefusal(r.snrDb ? std::to_string(*r.snrDb) : "");
    case StftStatus::NotFinite: return ResultCheckText(ResultCheck::NotFinite, r.output.empty() ? r.path1 : r.output);
    case StftStatus::LostToZero: return ResultCheckText(ResultCheck::LostToZero, r.output.empty() ? r.path1 : r.output);
    case StftStatus::NoOverlap: return Text(Msg::StftNoOverlap);
    case StftStatus::RatesDiffer: return Text(Msg::RatesDiffer);
    case StftStatus::EmptySound: return Text(Msg::StftEmptySound, {r.path1});
    case StftStatus::ShorterThanWindow:
        return Text(Msg::StftShorterThanWindow, {std::to_string(nSoundFrames), std::to_string(r.L)});
    case StftStatus::CannotCreate: return Text(Msg::CannotCreate);
    case StftStatus::CannotWrite: return Text(Msg::CannotWrite);
    case StftStatus::Cancelled: return Text(Msg::StftCancelled);
    case StftStatus::CannotOpen:
    case StftStatus::Written: break;
    }
    return {};
}

double StftNoise(uint64_t seed, int source, int64_t n)
{
    // Box-Muller over two uniform values drawn from the seed, the sound and the sample number.
    const uint64_t base = Mix(Mix(seed) ^ (static_cast<uint64_t>(source) + 1) * 0xD1B54A32D192ED03ull) ^
                          static_cast<uint64_t>(n) * 0x9E3779B97F4A7C15ull;
    const double u1 = 1.0 - Unit(Mix(base)); // (0, 1]
    const double u2 = Unit(Mix(base ^ 0x5851F42D4C957F2Dull));
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
}

double StftRandomPhase(uint64_t seed, int64_t m, int k)
{
    const uint64_t bits = Mix(Mix(seed ^ 0xA0761D6478BD642Full) ^ static_cast<uint64_t>(m) * 0xE7037ED1A0B428DBull ^
                              static_cast<uint64_t>(k) * 0x8EBC6AF09C88C6E3ull);
    return 2.0 * kPi * Unit(bits) - kPi;
}

StftStatus CheckStftParameters(const StftRequest& r)
{
    if (r.L < 16 || r.L > kMaxFFTSize)
        return StftStatus::BadLength;
    if (r.H < 1 || r.H > r.L)
        return StftStatus::BadHop;
    if ((r.padFactor != 1 && r.padFactor != 2 && r.padFactor != 4) || StftTransformLength(r.L, r.padFactor) == 0)
        return StftStatus::BadPadding;
    if (!IsValidWindowParameter(r.window))
        return StftStatus::BadParameter;
    if (r.snrDb && !IsSnrComputable(*r.snrDb))
        return StftStatus::BadSnr;
    if (!(OverlapFloor(MakeWindow(r.window, r.L), r.H) > 1e-9))
        return StftStatus::NoOverlap;
    return StftStatus::Written;
}

StftOutcome RunStftSynthesis(const StftRequest& request, const SynthFileOptions& options, const StftProgress& progress)
{
    StftOutcome outcome;
    outcome.status = CheckStftParameters(request);
    if (outcome.status != StftStatus::Written)
        return outcome;
    Plan plan = PlanOf(request, outcome);

    // The sounds, opened once here so that their problems are reported once.
    const bool two = StftModeUsesTwoSounds(request.mode);
    CXWave sound1, sound2;
    if (!sound1.Open(request.path1) || (two && !sound2.Open(request.path2))) {
        outcome.status = StftStatus::CannotOpen;
        return outcome;
    }
    if (two && sound1.GetSampleRate() != sound2.GetSampleRate()) {
        outcome.status = StftStatus::RatesDiffer;
        return outcome;
    }
    outcome.nRate = sound1.GetSampleRate();
    if (!SetLength(plan, two ? std::min(sound1.GetSampleCount(), sound2.GetSampleCount()) : sound1.GetSampleCount(),
                   outcome))
        return outcome;

    // Levels: the noise's for the SNR, sound 1's for the RMS scale.
    double meanSquare1 = -1.0;
    if (request.snrDb || request.scale == StftScale::Rms)
        meanSquare1 = MeanSquare(sound1, plan.nLength);
    SetNoise(plan, meanSquare1, two && request.snrDb ? MeanSquare(sound2, plan.nLength) : 0.0);

    SynthFilePtr file = BeginSynthFile(request.output, outcome.nRate, options);
    if (!file) {
        outcome.status = StftStatus::CannotCreate;
        return outcome;
    }
    const SampleOut out = [&file](const int16_t* samples, size_t count) {
        return AppendSynthSamples(file, samples, count);
    };
    RunFrames(plan, meanSquare1, out, progress, outcome);
    if (outcome.status == StftStatus::Written)
        outcome.status = StftResultStatus(outcome.peak, outcome.gain, [&] { return MeanSquare(sound1, plan.nLength) > 0.0; });
    if (outcome.status != StftStatus::Written)
        return outcome;
    if (!FinishSynthFile(std::move(file), nullptr, 0)) {
        outcome.status = StftStatus::CannotWrite;
        outcome.nSamples = 0;
    }
    return outcome;
}

StftOutcome RunStftSynthesisOnValues(const StftRequest& request, StftSoundValues sound1, StftSoundValues sound2,
                                     std::vector<int16_t>& samples, const StftProgress& progress)
{
    samples.clear();
    StftOutcome outcome;
    outcome.status = CheckStftParameters(request);
    if (outcome.status != StftStatus::Written)
        return outcome;
    Plan plan = PlanOf(request, outcome);
    const bool two = StftModeUsesTwoSounds(request.mode);
    if (two && sound1.nRate != sound2.nRate) {
        outcome.status = StftStatus::RatesDiffer;
        return outcome;
    }
    outcome.nRate = sound1.nRate;
    // Frames are 32-bit positions, as a file's are.
    const int64_t frames1 = std::min<int64_t>(sound1.nFrames, INT32_MAX);
    const int64_t frames2 = std::min<int64_t>(sound2.nFrames, INT32_MAX);
    if (!SetLength(plan, two ? std::min(frames1, frames2) : frames1, outcome))
        return outcome;
    plan.values[0] = sound1.values;
    plan.values[1] = two ? sound2.values : nullptr;

    double meanSquare1 = -1.0;
    if (request.snrDb || request.scale == StftScale::Rms)
        meanSquare1 = MeanSquare(sound1.values, plan.nLength);
    SetNoise(plan, meanSquare1, two && request.snrDb ? MeanSquare(sound2.values, plan.nLength) : 0.0);

    samples.reserve(static_cast<size_t>(plan.nLength));
    const SampleOut out = [&samples](const int16_t* block, size_t count) {
        samples.insert(samples.end(), block, block + count);
        return true;
    };
    RunFrames(plan, meanSquare1, out, progress, outcome);
    if (outcome.status == StftStatus::Written)
        outcome.status = StftResultStatus(outcome.peak, outcome.gain, [&] { return AnyHeard(sound1.values, plan.nLength); });
    if (outcome.status != StftStatus::Written)
        samples.clear();
    return outcome;
}
