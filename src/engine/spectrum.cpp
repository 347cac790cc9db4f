#include "engine/spectrum.h"

#include <cmath>

namespace {

// The floor of the amplitude reference and the gap kept between the phase extremes.
constexpr float kTiny = 1e-30f;

// pi and 2*pi as the arctangent gives them in double precision, rounded to single precision.
const double kPi = static_cast<float>(4.0 * std::atan(1.0));
const double kTwoPi = static_cast<float>(8.0 * std::atan(1.0));

} // namespace

float UnwrapPhaseStep(float fPrevPhase, float d)
{
    const double prev = fPrevPhase;
    float fPhase = static_cast<float>(prev + d);
    // Rounding the sum can push the stored step just beyond pi in magnitude (d within a few units
    // of +-pi). Bringing it back by a whole turn keeps the phase congruent to the sum. Only one of
    // the two corrections applies: a second one would undo the first.
    if (fPhase - prev > kPi)
        fPhase = static_cast<float>(fPhase - kTwoPi);
    else if (fPhase - prev < -kPi)
        fPhase = static_cast<float>(fPhase + kTwoPi);
    // Far from zero a unit in the last place is larger than the margin that the turn leaves, and
    // the corrected value can round to just beyond pi on the other side. The nearest value inside
    // then lies a unit or so closer to the predecessor.
    while (fPhase - prev > kPi)
        fPhase = std::nextafter(fPhase, fPrevPhase);
    while (fPhase - prev < -kPi)
        fPhase = std::nextafter(fPhase, fPrevPhase);
    return fPhase;
}

SpectrumExtremes InitialSpectrumExtremes()
{
    // Amplitude 1e-30 in every bin is the largest amplitude; all phases 0 leave no phase range,
    // which the analysis widens downward by 1e-30.
    return SpectrumExtremes{kTiny, 0.0f, 0.0f - kTiny};
}

void AnalyseSpectrum(CXFFT& fft, SpectrumBin* Spectrum, SpectrumExtremes& extremes)
{
    const int N = fft.nSize;
    if (N > kMaxFFTSize)
        return; // FFTData holds no such window
    fft.Transform();
    SpectrumFromTransform(FFTData, N, Spectrum, extremes);
}

void SpectrumFromTransform(const FFTComplex* X, int N, SpectrumBin* Spectrum, SpectrumExtremes& extremes)
{
    const int nBins = N / 2;
    if (nBins <= 0) {
        extremes = InitialSpectrumExtremes(); // no bins: nothing above the floors
        return;
    }

    // Amplitudes |X[k]| and their maximum, floored so that the dB reference is defined.
    float fMaxAmplitude = 0.0f;
    for (int k = 0; k < nBins; ++k) {
        const double re = X[k].re, im = X[k].im;
        const float fAmplitude = static_cast<float>(std::sqrt(re * re + im * im));
        Spectrum[k].fAmplitude = fAmplitude;
        if (k == 0 || fAmplitude > fMaxAmplitude)
            fMaxAmplitude = fAmplitude;
    }
    // Also a largest amplitude that is positive but below the floor (a window of tiny float
    // samples) is raised to it: the reference of the dB plot is never below 1e-30.
    if (!(fMaxAmplitude >= kTiny))
        fMaxAmplitude = kTiny;

    // Phases relative to bin 0, unwrapped along k: each step is the principal phase difference of
    // two adjacent bins, the argument of X[k] * conj(X[k-1]).
    Spectrum[0].fPhase = 0.0f;
    float fMaxPhase = 0.0f, fMinPhase = 0.0f;
    for (int k = 1; k < nBins; ++k) {
        const FFTComplex Y = X[k], P = X[k - 1];
        const float re = static_cast<float>(static_cast<double>(Y.re) * P.re + static_cast<double>(Y.im) * P.im);
        const float im = static_cast<float>(static_cast<double>(Y.im) * P.re - static_cast<double>(Y.re) * P.im);
        const float d = static_cast<float>(std::atan2(static_cast<double>(im), static_cast<double>(re)));
        const float fPhase = UnwrapPhaseStep(Spectrum[k - 1].fPhase, d);
        Spectrum[k].fPhase = fPhase;
        if (fPhase > fMaxPhase)
            fMaxPhase = fPhase;
        if (fPhase < fMinPhase)
            fMinPhase = fPhase;
    }
    // All phases zero: keep the phase range from being empty.
    if (fMaxPhase <= fMinPhase)
        fMinPhase = static_cast<float>(static_cast<double>(fMaxPhase) - kTiny);

    extremes.fMaxAmplitude = fMaxAmplitude;
    extremes.fMaxPhase = fMaxPhase;
    extremes.fMinPhase = fMinPhase;
}
