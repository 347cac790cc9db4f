/*
 * Checks the settings, opens the sound once to learn its rate and length, closes it, and splits
 * the requested frame range into blocks. OrderedBlocks runs the blocks on threads, each thread
 * with its own BlockWorker. A BlockWorker reopens the sound and keeps its own transform and
 * buffers. Finished blocks reach the sink in frame order on the calling thread. Statuses map one
 * to one onto the settings' faults, and each can be given as text.
 */
#include "core/spectrogram.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/messages.h"
#include "core/ordered_blocks.h"
#include "sound/xwave.h"

SpectrogramLayout SpectrogramLayoutOf(const SpectrogramSettings& settings, uint32_t rate, int64_t nSamples)
{
    SpectrogramLayout layout;
    layout.geometry = settings.Geometry();
    layout.nRate = rate;
    layout.nSamples = nSamples;
    layout.nFrames = layout.geometry.FrameCount(nSamples);
    return layout;
}

SpectrogramStatus CheckSpectrogramSettings(const SpectrogramSettings& s)
{
    switch (CheckStftSettings(s)) {
    case StftSettingsFault::BadLength: return SpectrogramStatus::BadLength;
    case StftSettingsFault::BadHop: return SpectrogramStatus::BadHop;
    case StftSettingsFault::BadPadding: return SpectrogramStatus::BadPadding;
    case StftSettingsFault::BadParameter: return SpectrogramStatus::BadParameter;
    case StftSettingsFault::None: break;
    }
    return SpectrogramStatus::Done;
}

std::string SpectrogramStatusText(SpectrogramStatus status, const SpectrogramSettings& s, const std::string& path)
{
    switch (status) {
    case SpectrogramStatus::BadLength: return StftSettingsFaultText(StftSettingsFault::BadLength, s);
    case SpectrogramStatus::BadHop: return StftSettingsFaultText(StftSettingsFault::BadHop, s);
    case SpectrogramStatus::BadPadding: return StftSettingsFaultText(StftSettingsFault::BadPadding, s);
    case SpectrogramStatus::BadParameter: return StftSettingsFaultText(StftSettingsFault::BadParameter, s);
    case SpectrogramStatus::EmptySound: return Text(Msg::StftEmptySound, {path});
    case SpectrogramStatus::Cancelled: return Text(Msg::SpectrogramCancelled);
    // CannotOpen gives no text, since the sound reader reports its own problem.
    case SpectrogramStatus::CannotOpen:
    case SpectrogramStatus::Done: break;
    }
    return {};
}

namespace {

// One thread's work: its own open sound, transform plan and buffers.
class BlockWorker {
public:
    BlockWorker(const std::string& path, const SpectrogramLayout& layout, const std::vector<double>& window,
                int framesPerBlock)
        : layout(layout), work(layout.geometry, window)
    {
        sound.bShowMessages = false; // the first opening has reported any problem
        if (!sound.Open(path))
            throw std::runtime_error("the sound did not open again");
        double sum = 0.0;
        for (double w : window)
            sum += w;
        // (2 |X| / (sum w * 32768))^2 = |X|^2 * scale
        scale = static_cast<float>(std::pow(2.0 / (sum * 32768.0), 2.0));
        const StftGeometry& g = layout.geometry;
        // Sized for a full block: with H = 256, L = 1024 and 64 frames, 63*256 + 1024 = 17152
        // samples. A shorter last block uses only the start of these buffers.
        const size_t span = static_cast<size_t>(framesPerBlock - 1) * static_cast<size_t>(g.H) + static_cast<size_t>(g.L);
        values.resize(span);
        decoded.resize(span);
        bins.resize(static_cast<size_t>(g.Bins()));
    }

    // The power ratios of frames first .. first + count - 1, a row of bins per frame.
    void Compute(int64_t first, int count, std::vector<float>& power)
    {
        power.resize(static_cast<size_t>(count) * bins.size());
        const StftGeometry& g = layout.geometry;
        const int64_t start = g.FrameStart(first);
        // Consecutive frames overlap, so one read of (count-1)*H + L samples covers all of them,
        // and frame i starts i*H samples into it.
        const int span = (count - 1) * g.H + g.L;
        Read(start, span);
        for (int i = 0; i < count; ++i) {
            work.Analyse(values.data() + static_cast<size_t>(i) * static_cast<size_t>(g.H), bins.data());
            float* row = power.data() + static_cast<size_t>(i) * bins.size();
            for (size_t k = 0; k < bins.size(); ++k)
                row[k] = (bins[k].re * bins[k].re + bins[k].im * bins[k].im) * scale;
        }
    }

private:
    // values[0 .. count-1] = samples start .. start + count - 1, zero outside the sound.
    void Read(int64_t start, int count)
    {
        // Zeroing first leaves zeros wherever the span reaches before the sound's start or past
        // its end. Only the part inside 0 .. nSamples-1 is decoded.
        std::fill_n(values.begin(), count, 0.0f);
        const int64_t from = std::max<int64_t>(start, 0);
        const int64_t to = std::min<int64_t>(start + count, layout.nSamples);
        if (from >= to)
            return;
        // The decoded values are complex; only their real part is copied into values.
        sound.DecodeWindowValues(static_cast<int32_t>(from), static_cast<int32_t>(to - from), decoded.data());
        for (int64_t n = from; n < to; ++n)
            values[static_cast<size_t>(n - start)] = decoded[static_cast<size_t>(n - from)].re;
    }

    // Bound to RunSpectrogram's outcome.layout, not a copy.
    const SpectrogramLayout& layout;
    CXWave sound;
    StftFrameWork work;
    float scale = 0.0f;
    std::vector<float> values;
    std::vector<FFTComplex> decoded;
    std::vector<FFTComplex> bins;
};

} // namespace

SpectrogramOutcome RunSpectrogram(const std::string& path, const SpectrogramSettings& settings, int nThreads,
                                  const SpectrogramStart& start, const SpectrogramSink& sink, SpectrogramRange range)
{
    SpectrogramOutcome outcome;
    outcome.status = CheckSpectrogramSettings(settings);
    if (outcome.status != SpectrogramStatus::Done)
        return outcome;

    CXWave sound;
    if (!sound.Open(path)) {
        outcome.status = SpectrogramStatus::CannotOpen;
        return outcome;
    }
    SpectrogramLayout& layout = outcome.layout;
    layout = SpectrogramLayoutOf(settings, sound.GetSampleRate(), sound.GetSampleCount());
    // Only the layout is taken from this opening; each worker opens the sound again for itself.
    sound.Close();
    // A zero rate would make FrameTime divide by zero.
    if (layout.nSamples <= 0 || layout.nRate == 0) {
        outcome.status = SpectrogramStatus::EmptySound;
        return outcome;
    }
    if (start && !start(layout)) {
        outcome.status = SpectrogramStatus::Cancelled;
        return outcome;
    }

    // For example, with 100 frames, range {90, 20} gives frames 90 .. 99. Range {120, 5} gives an
    // empty range, which returns Done with no block delivered.
    const int64_t firstFrame = std::clamp<int64_t>(range.first, 0, layout.nFrames);
    const int64_t endFrame =
        range.count < 0 ? layout.nFrames : std::clamp<int64_t>(firstFrame + range.count, firstFrame, layout.nFrames);
    if (firstFrame >= endFrame)
        return outcome;

    // Blocks of about 64k samples of sound each, small enough to show a long file filling in.
    const int perBlock = static_cast<int>(std::clamp<int64_t>(65536 / settings.H, 1, endFrame - firstFrame));
    const std::shared_ptr<const std::vector<double>> shared = SharedWindow(settings.window, settings.L);
    const std::vector<double>& window = *shared;
    // Rounds up: 1000 frames at 256 per block give 4 blocks, the last of 232 frames.
    const int64_t nBlocks = (endFrame - firstFrame + perBlock - 1) / perBlock;
    // The compute step and the delivery step both take a block's frames from this one function, so
    // they always agree.
    auto blockFrames = [&](int64_t b) {
        const int64_t first = firstFrame + b * perBlock;
        return std::pair(first, static_cast<int>(std::min<int64_t>(perBlock, endFrame - first)));
    };
    try {
        // The three functions make one worker per thread, compute block b into power on that
        // worker, and deliver it. A false result from Run is taken as cancellation.
        const bool completed = OrderedBlocks<BlockWorker, std::vector<float>>::Run(
            nBlocks, nThreads, [&] { return std::make_unique<BlockWorker>(path, layout, window, perBlock); },
            [&](BlockWorker& worker, int64_t b, std::vector<float>& power) {
                const auto [first, count] = blockFrames(b);
                worker.Compute(first, count, power);
            },
            [&](int64_t b, std::vector<float>& power) {
                const auto [first, count] = blockFrames(b);
                // Without a sink, the blocks are computed and dropped.
                return !sink || sink(SpectrogramBlock{first, count, layout.geometry.Bins(), power.data()});
            });
        if (!completed)
            outcome.status = SpectrogramStatus::Cancelled;
    } catch (const std::exception&) {
        // A worker could not open the sound again (it changed or went since it was first opened),
        // or memory ran out for its buffers.
        outcome.status = SpectrogramStatus::CannotOpen;
    }
    return outcome;
}
