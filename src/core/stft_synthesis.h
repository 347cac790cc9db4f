// Whole-sound short-time synthesis: every frame of one or two sounds analysed, its spectrum
// modified (the magnitude of one with the phase of the other, or magnitude or phase alone), and the
// sound put back together by least-squares overlap-add (engine/stft.h), written as a mono 16-bit WAV
// file at the first sound's rate.
//
// Memory does not grow with the sounds' length: frames are worked in blocks, on several threads
// (each with its own transform plan and buffers), and the finished samples stream to the file. A
// scaled output (peak, RMS) is held as floats in an unnamed temporary file until its gain is known.
// The result does not depend on the number of threads: every random value comes from the seed and
// its frame or sample number, not from the order of the work.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/window_shapes.h"
#include "sound/synth_writer.h"

enum class StftMode {
    Swap,                   // the magnitude of sound 1 with the phase of sound 2, frame by frame
    MagnitudeZeroPhase,     // sound 1's magnitude, every phase 0
    MagnitudeRandomPhase,   // sound 1's magnitude, phases uniform in [-pi, pi) from the seed
    PhaseUnitMagnitude,     // sound 1's phase, every magnitude 1
    PhaseAverageMagnitude,  // sound 1's phase with its long-term average magnitude per bin
    Identity,               // sound 1's own spectrum: gives the sound back
};
// "swap", "magnitude-zero-phase", "magnitude-random-phase", "phase-unit-magnitude",
// "phase-average-magnitude", "identity".
const char* StftModeName(StftMode mode);
std::optional<StftMode> StftModeFromName(std::string_view name);
// Whether the mode reads a second sound.
inline bool StftModeUsesTwoSounds(StftMode mode) { return mode == StftMode::Swap; }

enum class StftScale {
    Peak, // the largest sample becomes 32765, as in the window synthesis
    Rms,  // the RMS level of sound 1 over the output's length
    None, // the values as computed, on sound 1's 16-bit scale
};
const char* StftScaleName(StftScale scale); // "peak", "rms", "none"
std::optional<StftScale> StftScaleFromName(std::string_view name);

struct StftRequest {
    std::string path1;
    std::string path2; // Swap only
    WindowSpec window;
    int L = 1024;       // window length in samples, 16 .. 65536
    int H = 256;        // hop in samples, 1 .. L
    int padFactor = 1;  // 1, 2 or 4
    StftMode mode = StftMode::Swap;
    uint64_t seed = 0;            // random phase and noise
    std::optional<double> snrDb;  // white noise added to each sound before the analysis
    StftScale scale = StftScale::Peak;
    int nThreads = 1;
    std::string output;
};

enum class StftStatus {
    Written,
    BadLength,    // L outside 16 .. 65536
    BadHop,       // H outside 1 .. L
    BadPadding,   // not 1, 2, 4, or the padded length beyond the largest transform
    BadParameter, // the window's parameter outside its range
    BadSnr,       // not a ratio the noise can be computed at (core/value_checks.h)
    NoOverlap,    // the window and hop leave samples without window energy
    CannotOpen,   // a sound did not open (the reader said why)
    RatesDiffer,
    EmptySound,
    ShorterThanWindow,
    CannotCreate, // the output file could not be created
    CannotWrite,  // ... or completed
    Cancelled,
    NotFinite,    // the result overflowed (core/value_checks.h): nothing written
    LostToZero,   // the samples came out all zeros from a sound that is not silent: nothing written
};

struct StftOutcome {
    StftStatus status = StftStatus::Written;
    int64_t nSamples = 0;   // written
    int64_t nClipped = 0;   // samples beyond the 16-bit range, written as its limits
    double gain = 1.0;      // applied to the computed values
    uint32_t nRate = 0;
    int64_t nFrames = 0;
    int M = 0;              // the transform length used
    double peak = 0.0;      // the largest magnitude computed (NaN when one was NaN), before the gain
};

// Checks the parameters alone (no file is read): Written when they are all right.
StftStatus CheckStftParameters(const StftRequest& request);

// Reports progress as frames done of frames in all (including a first pass where the mode or the
// noise needs one); returning false cancels.
using StftProgress = std::function<bool(int64_t done, int64_t total)>;

// Runs the request and writes its output; nothing is left at the output path unless Written.
StftOutcome RunStftSynthesis(const StftRequest& request, const SynthFileOptions& options = {},
                             const StftProgress& progress = {});

// A sound held in memory: its frames' values (channel means on the 16-bit scale, as the reader
// gives them), nFrames of them (only the first 2^31 - 1 are used, as of a file), at nRate hertz.
// The values are not owned and must outlive the call.
struct StftSoundValues {
    const float* values = nullptr;
    int64_t nFrames = 0;
    uint32_t nRate = 0;
};

// RunStftSynthesis of sounds held in memory (request's paths and output are not used; sound2
// for the Swap mode only): the samples that it would write for files of these values, bit for
// bit, into samples (cleared first; empty unless the status is Written). CannotOpen, CannotCreate
// and CannotWrite do not occur but for a temporary file the scaled output could not use.
StftOutcome RunStftSynthesisOnValues(const StftRequest& request, StftSoundValues sound1, StftSoundValues sound2,
                                     std::vector<int16_t>& samples, const StftProgress& progress = {});

// The text of a status other than Written and CannotOpen (whose reason the reader gives), in the
// program's language, with what the request asked for.
std::string StftStatusText(StftStatus status, const StftRequest& request, int64_t nSoundFrames = 0);

// The noise value that sound `source` (0 or 1) gets at sample n for seed: standard normal.
double StftNoise(uint64_t seed, int source, int64_t n);
// The random phase of frame m, bin k for seed, in [-pi, pi).
double StftRandomPhase(uint64_t seed, int64_t m, int k);
