// The spectrogram of a whole sound: the level of every frame of the short-time analysis
// (engine/stft.h: the same frames, windows and transform lengths as the short-time synthesis), in
// dB relative to a full-scale sine, computed on threads and delivered in frame order, a block at a
// time, so that a caller can draw it as it fills in or reduce it to a picture without ever holding
// the whole matrix.
//
// The level of bin k of frame m is 20 log10(2 |X_m[k]| / (sum_n w[n] * 32768)): a sine of amplitude
// 32768 centred on a bin reads 0 dB whatever the window, its length or the padding. A bin without
// energy reads kSilentLevelDb. Blocks carry the power ratio (2 |X| / (sum w * 32768))^2, whose
// 10 log10 is that level: a picture keeps the largest ratio of each pixel and takes one logarithm
// per pixel rather than one per bin, which would cost more than the transforms.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "core/stft_settings.h"
#include "engine/stft.h"

inline constexpr float kSilentLevelDb = -300.0f;

// The level in dB of a power ratio (kSilentLevelDb for none, and for anything below it).
inline float LevelDb(float power)
{
    return power > 1e-30f ? std::max(10.0f * std::log10(power), kSilentLevelDb) : kSilentLevelDb;
}

// The window, its length, hop and padding: the same settings as the synthesis's.
using SpectrogramSettings = StftSettings;


enum class SpectrogramStatus {
    Done,
    BadLength,    // the settings' faults (StftSettingsFault)
    BadHop,
    BadPadding,
    BadParameter,
    CannotOpen,   // the sound did not open (the reader said why)
    EmptySound,
    Cancelled,
};

// Checks the settings alone: Done when they are all right.
SpectrogramStatus CheckSpectrogramSettings(const SpectrogramSettings& settings);

// Frames firstFrame .. firstFrame + nFrames - 1, each of `bins` power ratios (M/2 + 1; LevelDb
// gives their levels), frame by frame.
struct SpectrogramBlock {
    int64_t firstFrame = 0;
    int nFrames = 0;
    int bins = 0;
    const float* power = nullptr;
};

// The frames of a sound: their geometry and where they lie in time.
struct SpectrogramLayout {
    StftGeometry geometry;
    uint32_t nRate = 0;
    int64_t nSamples = 0;
    int64_t nFrames = 0;

    // The time of frame m's centre, in seconds from the sound's start.
    double FrameTime(int64_t m) const { return (geometry.FrameStart(m) + geometry.L * 0.5) / nRate; }
    // The frequency of bin k in Hz.
    double BinFrequency(int k) const { return static_cast<double>(k) * nRate / geometry.M; }
};

// The frames of a sound of nSamples samples at rate under settings.
SpectrogramLayout SpectrogramLayoutOf(const SpectrogramSettings& settings, uint32_t rate, int64_t nSamples);

struct SpectrogramOutcome {
    SpectrogramStatus status = SpectrogramStatus::Done;
    SpectrogramLayout layout;
};

// Called once the sound is open and its layout known (before any block); returning false cancels.
using SpectrogramStart = std::function<bool(const SpectrogramLayout&)>;
// Called with each block in frame order, on the calling thread; returning false cancels.
using SpectrogramSink = std::function<bool(const SpectrogramBlock&)>;

// The frames to compute: first .. first + count - 1 (count < 0: to the last), clamped to the sound's.
struct SpectrogramRange {
    int64_t first = 0;
    int64_t count = -1;
};

// The spectrogram of the sound at path (its channel mean on the 16-bit scale, as every analysis of
// the program reads it) on nThreads threads.
SpectrogramOutcome RunSpectrogram(const std::string& path, const SpectrogramSettings& settings, int nThreads,
                                  const SpectrogramStart& start, const SpectrogramSink& sink,
                                  SpectrogramRange range = {});

// The text of a status other than Done and CannotOpen, in the program's language.
std::string SpectrogramStatusText(SpectrogramStatus status, const SpectrogramSettings& settings,
                                  const std::string& path);
