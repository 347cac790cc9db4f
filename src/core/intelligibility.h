// Objective intelligibility of a processed or degraded speech signal measured against its clean
// reference: STOI, the short-time objective intelligibility measure (Taal, Hendriks, Heusdens and
// Jensen, "An algorithm for intelligibility prediction of time-frequency weighted noisy speech",
// IEEE TASLP 19(7), 2011), and ESTOI, its extension for modulated maskers (Jensen and Taal, "An
// algorithm for predicting the intelligibility of speech masked by modulated noise maskers",
// IEEE/ACM TASLP 24(11), 2016). Both follow the authors' reference code step by step, so that their
// numbers can be compared with published ones:
//
//   1. both signals resampled to 10 kHz as MATLAB's resample does it (core/rational_resampler.h);
//   2. frames of 256 samples (hop 128, MATLAB's hanning window) whose clean energy lies more than
//      40 dB below the clean signal's loudest frame removed from both signals, the rest joined again
//      by overlap-add;
//   3. a 512-point DFT of the same frames, grouped into 15 one-third-octave bands from 150 Hz to
//      about 4.3 kHz: a band's envelope value is the root of the summed |X|^2 of its bins;
//   4. every run of 30 consecutive frames (384 ms; one run starting at each frame) compared:
//      STOI: per band, the test envelope scaled to the clean envelope's norm and clipped at
//      (1 + 10^(15/20)) times the clean envelope, then the correlation coefficient of the two; the
//      measure is the mean over all runs and bands;
//      ESTOI: the 15 x 30 clean and test envelope matrices, each row made zero-mean and unit-norm,
//      then each column; the run's value is the mean over its 30 columns of the inner products of
//      the clean and test columns; the measure is the mean over all runs.
//
// Higher means more intelligible; identical signals give 1. Both measures are correlations, so they
// lie in [-1, 1], in practice in (0, 1]; neither changes when either signal is multiplied by a
// nonzero constant (inverted included). Everything is computed in double precision. Degenerate
// runs, where a band's or a frame's envelope is constant, count as uncorrelated (0): the reference
// code divides by zero there. The intermediate steps are in core/intelligibility_steps.h.
//
// Cost: linear in the signals' length; both measures of two 3-second signals take about 5 ms at
// 16 kHz and 10 ms at 44.1 kHz on one 2.4 GHz core (bench/bench_intelligibility.cpp). Thread-safe:
// no state is kept between calls but constant tables built on first use.
#pragma once

#include <cstddef>
#include <span>

enum class IntelligibilityStatus {
    Scored,
    InputsOfDifferentLength, // the reference and the test signal differ in length
    BadRate,                 // the rate is not a whole number of hertz from 1000 to 384000
    NonFiniteSample,         // a NaN or an infinity in either signal
    TooShort,                // fewer than 30 frames left after silent frames were removed
    SilentReference,         // every frame of the reference (at 10 kHz) is digital silence
};

// "scored", "inputs-of-different-length", "bad-rate", "non-finite-sample", "too-short",
// "silent-reference".
const char* IntelligibilityStatusName(IntelligibilityStatus status);

// Lowest and highest sampling rate accepted, in hertz.
inline constexpr double kIntelligibilityMinRate = 1000.0;
inline constexpr double kIntelligibilityMaxRate = 384000.0;
// Frames of the band envelopes needed for one run, and so for a value.
inline constexpr size_t kIntelligibilityMinFrames = 30;

struct IntelligibilityResult {
    IntelligibilityStatus status = IntelligibilityStatus::Scored;
    double value = 0.0; // the measure when status is Scored, otherwise 0
    // Frames (256 samples at 10 kHz, hop 128) analysed after the silent frames were removed; the
    // value averages nFrames - 29 runs. Set for Scored and TooShort, otherwise 0.
    size_t nFrames = 0;
};

struct IntelligibilityScores {
    IntelligibilityStatus status = IntelligibilityStatus::Scored;
    double stoi = 0.0;  // both 0 unless status is Scored
    double estoi = 0.0;
    size_t nFrames = 0; // as in IntelligibilityResult
};

// The measures of test against the clean reference, both sampled at rate hertz. The checks are
// made in the order of the statuses above: a rate or length fault is reported before the samples
// are looked at, and a signal too short for a single frame of 256 samples at 10 kHz is TooShort
// (not SilentReference) even when it is all zeros.
IntelligibilityResult Stoi(std::span<const float> reference, std::span<const float> test, double rate);
IntelligibilityResult Estoi(std::span<const float> reference, std::span<const float> test, double rate);
// Both at the cost of little more than one: the shared steps 1 to 3 are done once.
IntelligibilityScores StoiAndEstoi(std::span<const float> reference, std::span<const float> test,
                                   double rate);
