// Mixing two spectra into a new signal of N signed 16-bit samples.
#pragma once

#include <cstdint>

#include "engine/spectrum.h"

// The synthesis choices. Sources: 1 = first file, 2 = second file, 0 = cleared (flat amplitude /
// zero phase). fPhaseFactor is k of the linear phase term 2*pi*i*k (i the bin number).
struct MixSettings {
    int nAmplSource = 1;
    int nPhaseSource = 1;
    float fPhaseFactor = 0.0f;
    int bInvertPhase = 0;
};

// Builds the Hermitian spectrum of N = plan.Size() bins in work (N entries) from the chosen
// amplitude and phase arrays, transforms it and writes the real part, scaled so that its peak is 32765, to
// pOutSamples[0 .. N-1] (truncated toward zero). Works on the arrays in place: a cleared amplitude
// source writes 32765 into pSpectrum1's amplitudes, a cleared phase source writes 0 into pSpectrum1's
// phases, and the phase array ends up holding the final phases. Entries N and beyond of pOutSamples
// are left alone; nothing happens for N < 2 or N > 65536. Allocates nothing, cannot fail, and touches
// nothing but its arguments (re-entrant).
void MixSpectra(const FftPlan& plan, const MixSettings& settings, SpectrumBin* pSpectrum1,
                SpectrumBin* pSpectrum2, FFTComplex* work, int16_t* pOutSamples);

// MixSpectra for the program's engine: N is fft.nSize and the work buffer FFTData.
void MixSpectra(CXFFT& fft, const MixSettings& settings, SpectrumBin* pSpectrum1,
                SpectrumBin* pSpectrum2, int16_t* pOutSamples);
