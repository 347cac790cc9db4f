// Amplitude and unwrapped phase spectrum of one analysis window.
#pragma once

#include <cstdint>

#include "engine/fft_plan.h"
#include "engine/xfft.h"

// One bin of a spectrum. fAmplitude is |X[k]| of the unnormalised transform, in units of 16-bit
// sample values (linear, not dB); fPhase is the unwrapped phase in radians relative to bin 0.
struct SpectrumBin {
    float fAmplitude;
    float fPhase;
};

// Room for N/2 bins at the largest N.
inline constexpr int kSpectrumBins = kMaxFFTSize / 2;

// The extremes kept beside a spectrum array, over bins 0 .. N/2-1.
struct SpectrumExtremes {
    float fMaxAmplitude; // never below 1e-30: the reference of the dB plot
    float fMaxPhase;     // >= 0
    float fMinPhase;     // <= 0 and always < fMaxPhase
};

// A spectrum of one window as the readers of it see it: N (the window's length), the sample rate
// that turns bin k into k * nRate / N Hz (0 where no file gave one), bins 0 .. N/2-1 and their
// extremes. Does not own the bins; they live as long as the array the view was made from.
struct SpectrumView {
    int N = 0;
    uint32_t nRate = 0;
    const SpectrumBin* bins = nullptr; // N/2 of them
    SpectrumExtremes extremes{};

    int BinCount() const { return N / 2; }
    // Frequency of bin k in Hz (0 without a rate).
    double BinFrequency(int k) const { return N > 0 ? static_cast<double>(k) * nRate / N : 0.0; }
};

// Fills Spectrum[0 .. N/2-1] and the extremes from a window of N = plan.Size() values held in
// work: entry n holds (v[n], 0) for n = 0 .. N-1. Transforms work in place, then computes the
// amplitudes, the phases unwrapped along k, and the extremes. Allocates nothing and touches
// nothing but its arguments, so calls on different buffers can run on different threads. Bins N/2
// and beyond are left as they are; nothing at all happens for N > 65536.
void AnalyseWindow(const FftPlan& plan, FFTComplex* work, SpectrumBin* Spectrum, SpectrumExtremes& extremes);

// AnalyseWindow for the program's engine: the window is in FFTData and N is fft.nSize.
void AnalyseSpectrum(CXFFT& fft, SpectrumBin* Spectrum, SpectrumExtremes& extremes);

// The part of AnalyseSpectrum after the transform: Spectrum[0 .. N/2-1] and the extremes from the
// transform X[0 .. N/2-1] of a window of N values (N even, 2 .. 65536). Reads X only.
void SpectrumFromTransform(const FFTComplex* X, int N, SpectrumBin* Spectrum, SpectrumExtremes& extremes);

// One unwrapping step: the phase of bin k from the stored phase of bin k-1 and the principal phase
// difference d (single precision, in [-pi, pi]). Where rounding the sum pushes the stored step
// beyond pi in magnitude, the result is brought back by 2*pi, so each stored step stays within pi of
// its predecessor and the phase stays congruent to the sum modulo 2*pi.
float UnwrapPhaseStep(float fPrevPhase, float d);

// The extremes that the analysis rules give for a spectrum array that holds only its initial
// content (amplitude 1e-30, phase 0): used before the first analysis of a file.
SpectrumExtremes InitialSpectrumExtremes();
