// The window analysis and the window synthesis of sounds held in memory as arrays, for callers
// that have the samples rather than files (the Python module): the same values, the same transform
// and the same mixing as a file's window in the dialog and trevask-cli, so the same bits.
//
// A sound in memory is its frames' values (channel means on the signed 16-bit scale, as the reader
// gives them), or its samples, frame by frame (nFrames x nChannels, row-major), which
// SamplesToFrameValues reduces by the reader's own channel mean (ChannelMean of
// sound/frame_values.h). A window of N values from frame nPos holds the values of frames nPos ..
// nPos+N-1 and zeros beyond the last frame, as a file's window does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/mixing.h"
#include "engine/spectrum.h"

// values[f] = ChannelMean of samples[f * nChannels .. f * nChannels + nChannels - 1] (converted to
// double), f = 0 .. nFrames-1.
void SamplesToFrameValues(const float* samples, int64_t nFrames, int32_t nChannels, float* values);
void SamplesToFrameValues(const double* samples, int64_t nFrames, int32_t nChannels, float* values);

// The checks of a window of N values at nPos (named posName) of a sound of nFrames frames named
// name, as the command line makes them: "" when N is a transform length (core/fft_sizes.h), nPos is
// not negative and it is a window start (core/window_checks.h), else the text of the first fault.
std::string CheckValuesWindow(int64_t N, int64_t nPos, int64_t nFrames, std::string_view name,
                              std::string_view posName);

// The spectrum of one window: bins 0 .. N/2-1 as the analysis stores them (engine/spectrum.h), the
// extremes, and the transform's bin 0 (real for real values).
struct ValuesSpectrum {
    std::vector<SpectrumBin> bins;
    SpectrumExtremes extremes{};
    FFTComplex X0{0.0f, 0.0f};
};

// Analyses the window of N values at nPos of values[0 .. nFrames-1]. Preconditions: the checks
// above pass. Allocates its own buffers; re-entrant.
ValuesSpectrum AnalyseValuesWindow(const float* values, int64_t nFrames, int64_t nPos, int N);

// The phases of a spectrum measured from the phase of bin 0 itself instead of relative to it: each
// unwrapped phase plus the principal argument of X[0] (0, or pi for a negative sum of the window),
// rounded once to single precision. So phase[k] equals arg X[k] modulo 2*pi within the analysis's
// rounding.
void AddBinZeroPhase(ValuesSpectrum& spectrum);
// The same for bins[0 .. nBins-1] of the transform whose bin 0 is X0 (a file's window, as
// trevask-cli analyses it), with the phase extremes moved by the same addition.
void AddBinZeroPhase(FFTComplex X0, SpectrumBin* bins, int nBins, SpectrumExtremes& extremes);

// The window synthesis of two sounds in memory: analyses the window of N values at nPos1 of values1
// and at nPos2 of values2, mixes them with settings and writes the N samples into out: the samples
// that the synthesised file of the same windows holds (SynthesisPipeline), bit for bit.
// Preconditions: the checks above pass for both windows. Allocates its own buffers; re-entrant.
void SynthesiseValues(const float* values1, int64_t nFrames1, int64_t nPos1, const float* values2, int64_t nFrames2,
                      int64_t nPos2, int N, const MixSettings& settings, int16_t* out);
