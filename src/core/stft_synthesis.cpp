// The two entry points of the short-time synthesis: the request checked, its sounds opened (or
// taken from memory), their levels measured, and the frames run (core/stft_overlap_add.h) into a
// file or into memory.
#include "core/stft_synthesis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/stft_overlap_add.h"
#include "core/value_checks.h"
#include "sound/xwave.h"

using namespace stft_parts;

namespace {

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
    plan.window = *SharedWindow(request.window, request.L); // the one the checks built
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

} // namespace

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
        outcome.nRate = sound1.GetSampleRate();
        outcome.nRate2 = sound2.GetSampleRate();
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
        outcome.nRate = sound1.nRate;
        outcome.nRate2 = sound2.nRate;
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
