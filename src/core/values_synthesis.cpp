/*
 * Implements analysis and synthesis of sounds in memory. Samples are reduced to per-frame channel
 * means, and a window of N values is loaded into a complex work buffer with zeros outside the
 * sound. The shared AnalyseWindow and MixSpectra then do the transform and the mixing.
 * AnalyseValuesWindow keeps the transform's bin 0 so that AddBinZeroPhase can later shift the
 * phases by its argument.
 */
#include "core/values_synthesis.h"

#include <algorithm>
#include <cmath>

#include "core/fft_sizes.h"
#include "core/messages.h"
#include "core/window_checks.h"
#include "engine/fft_plan.h"
#include "sound/frame_values.h"

namespace {

template <typename T>
void ToFrameValues(const T* samples, int64_t nFrames, int32_t nChannels, float* values)
{
    // Up to 64 channels fit on the stack; more use a vector sized to nChannels.
    double frame[64];
    std::vector<double> wide;
    double* p = frame;
    if (nChannels > 64) {
        wide.resize(static_cast<size_t>(nChannels));
        p = wide.data();
    }
    for (int64_t f = 0; f < nFrames; ++f) {
        const T* s = samples + f * nChannels;
        for (int32_t c = 0; c < nChannels; ++c)
            p[c] = static_cast<double>(s[c]);
        values[f] = ChannelMean(p, nChannels);
    }
}

// work[n] = (values[nPos + n], 0) for frames inside the sound, (0, 0) beyond it.
void LoadWindow(const float* values, int64_t nFrames, int64_t nPos, int N, FFTComplex* work)
{
    for (int n = 0; n < N; ++n) {
        const int64_t f = nPos + n;
        // Frames before 0 or from nFrames on read as zero: with nPos 990, N 16 and 1000 frames,
        // work[10..15] is zero.
        work[n] = FFTComplex{f >= 0 && f < nFrames ? values[f] : 0.0f, 0.0f};
    }
}

} // namespace

void SamplesToFrameValues(const float* samples, int64_t nFrames, int32_t nChannels, float* values)
{
    ToFrameValues(samples, nFrames, nChannels, values);
}

void SamplesToFrameValues(const double* samples, int64_t nFrames, int32_t nChannels, float* values)
{
    ToFrameValues(samples, nFrames, nChannels, values);
}

std::string CheckValuesWindow(int64_t N, int64_t nPos, int64_t nFrames, std::string_view name,
                              std::string_view posName)
{
    // The range is checked before the cast to int, so a huge N cannot be truncated into a valid
    // size.
    if (N < 0 || N > kMaxFFTSize || !IsFftSize(static_cast<int>(N)))
        return BadFftSizeText(std::to_string(N));
    // A negative position is refused before the window-start check.
    if (nPos < 0)
        return Text(Msg::BadValue, {std::to_string(nPos), posName});
    // Positions are 32-bit frame indices, as a file's are.
    if (!IsWindowStart(nPos, std::min<int64_t>(nFrames, INT32_MAX)))
        return WindowStartText(nPos, name, nFrames);
    // An empty text means every check passed.
    return {};
}

ValuesSpectrum AnalyseValuesWindow(const float* values, int64_t nFrames, int64_t nPos, int N)
{
    const FftPlan plan(N);
    // A buffer per call keeps the analysis re-entrant.
    FftBuffer work = MakeFftBuffer(N);
    LoadWindow(values, nFrames, nPos, N, work.get());
    ValuesSpectrum spectrum;
    // N/2 bins, for example 512 for N = 1024.
    spectrum.bins.resize(static_cast<size_t>(N / 2));
    // The extremes start from InitialSpectrumExtremes and AnalyseWindow updates them.
    spectrum.extremes = InitialSpectrumExtremes();
    AnalyseWindow(plan, work.get(), spectrum.bins.data(), spectrum.extremes);
    // Read after AnalyseWindow, so it holds the transform's bin 0 as left in the work buffer.
    spectrum.X0 = work[0];
    return spectrum;
}

void AddBinZeroPhase(ValuesSpectrum& spectrum)
{
    AddBinZeroPhase(spectrum.X0, spectrum.bins.data(), static_cast<int>(spectrum.bins.size()), spectrum.extremes);
}

void AddBinZeroPhase(FFTComplex X0, SpectrumBin* bins, int nBins, SpectrumExtremes& extremes)
{
    const double arg0 = std::atan2(static_cast<double>(X0.im), static_cast<double>(X0.re));
    // A zero argument, from a non-negative real sum, leaves every phase as it is; a negative real
    // X0 adds pi.
    if (arg0 == 0.0)
        return;
    // The addition is done in double and rounded once to float.
    const auto moved = [arg0](float phase) { return static_cast<float>(static_cast<double>(phase) + arg0); };
    for (int k = 0; k < nBins; ++k)
        bins[k].fPhase = moved(bins[k].fPhase);
    // The extremes are moved by the same addition, so they still bound the shifted phases.
    extremes.fMaxPhase = moved(extremes.fMaxPhase);
    extremes.fMinPhase = moved(extremes.fMinPhase);
}

void SynthesiseValues(const float* values1, int64_t nFrames1, int64_t nPos1, const float* values2, int64_t nFrames2,
                      int64_t nPos2, int N, const MixSettings& settings, int16_t* out)
{
    // The order of the pipeline: window 1 analysed, window 2 analysed, both mixed in one buffer.
    const FftPlan plan(N);
    FftBuffer work = MakeFftBuffer(N);
    std::vector<SpectrumBin> bins1(static_cast<size_t>(N / 2)), bins2(static_cast<size_t>(N / 2));
    // One extremes record is shared by both analyses.
    SpectrumExtremes extremes = InitialSpectrumExtremes();
    LoadWindow(values1, nFrames1, nPos1, N, work.get());
    AnalyseWindow(plan, work.get(), bins1.data(), extremes);
    // Loading the second window overwrites the first, whose spectrum is already held in bins1.
    LoadWindow(values2, nFrames2, nPos2, N, work.get());
    AnalyseWindow(plan, work.get(), bins2.data(), extremes);
    // The mixing reuses the work buffer and writes the N output samples into out.
    MixSpectra(plan, settings, bins1.data(), bins2.data(), work.get(), out);
}
