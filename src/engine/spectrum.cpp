#include "engine/spectrum.h"

#include <cmath>

#include "engine/fft_paths.h"
#include "engine/phase_steps.h"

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

namespace {

// UnwrapPhaseStep with its common case inline: the step as stored is within pi. The float sum of two
// floats is the double sum rounded to float (double carries more than twice float's precision).
inline float UnwrapPhaseStepInline(float fPrevPhase, float d)
{
    const float fPhase = fPrevPhase + d;
    const double step = fPhase - static_cast<double>(fPrevPhase);
    if (step > kPi || step < -kPi)
        return UnwrapPhaseStep(fPrevPhase, d);
    return fPhase;
}

// Bins per round of phase steps: the steps of a round wait on the stack for the unwrapping.
constexpr int kStepRound = 512;

} // namespace

SpectrumExtremes InitialSpectrumExtremes()
{
    // Amplitude 1e-30 in every bin is the largest amplitude; all phases 0 leave no phase range,
    // which the analysis widens downward by 1e-30.
    return SpectrumExtremes{kTiny, 0.0f, 0.0f - kTiny};
}

void AnalyseWindow(const FftPlan& plan, FFTComplex* work, SpectrumBin* Spectrum, SpectrumExtremes& extremes)
{
    const int N = plan.Size();
    if (N > kMaxFFTSize)
        return; // no spectrum array holds more bins
    plan.Transform(work);
    SpectrumFromTransform(work, N, Spectrum, extremes);
}

void AnalyseSpectrum(CXFFT& fft, SpectrumBin* Spectrum, SpectrumExtremes& extremes)
{
    AnalyseWindow(FftPlan(fft.nSize), FFTData, Spectrum, extremes);
}

void SpectrumFromTransform(const FFTComplex* X, int N, SpectrumBin* Spectrum, SpectrumExtremes& extremes)
{
    const int nBins = N / 2;
    if (nBins <= 0) {
        extremes = InitialSpectrumExtremes(); // no bins: nothing above the floors
        return;
    }

    const FftPath path = ActiveFftPath();

    // Amplitudes |X[k]| and their maximum, floored so that the dB reference is defined.
    float fMaxAmplitude = phase_steps::Amplitudes(path, X, nBins, &Spectrum[0].fAmplitude, 2);
    if (std::isnan(fMaxAmplitude)) {
        // A NaN among the amplitudes: the maximum is the one of the comparisons in bin order.
        fMaxAmplitude = Spectrum[0].fAmplitude;
        for (int k = 1; k < nBins; ++k)
            if (Spectrum[k].fAmplitude > fMaxAmplitude)
                fMaxAmplitude = Spectrum[k].fAmplitude;
    }
    // Also a largest amplitude that is positive but below the floor (a window of tiny float
    // samples) is raised to it: the reference of the dB plot is never below 1e-30.
    if (!(fMaxAmplitude >= kTiny))
        fMaxAmplitude = kTiny;

    // Phases relative to bin 0, unwrapped along k: each step is the principal phase difference of
    // two adjacent bins, the argument of X[k] * conj(X[k-1]).
    Spectrum[0].fPhase = 0.0f;
    float fMaxPhase = 0.0f, fMinPhase = 0.0f;
    float fPhase = 0.0f;
    float d[kStepRound];
    for (int k0 = 1; k0 < nBins; k0 += kStepRound) {
        const int k1 = nBins - k0 > kStepRound ? k0 + kStepRound : nBins;
        phase_steps::PhaseSteps(path, X, k0, k1, d);
        for (int k = k0; k < k1; ++k) {
            fPhase = UnwrapPhaseStepInline(fPhase, d[k - k0]);
            Spectrum[k].fPhase = fPhase;
            if (fPhase > fMaxPhase)
                fMaxPhase = fPhase;
            if (fPhase < fMinPhase)
                fMinPhase = fPhase;
        }
    }
    // All phases zero: keep the phase range from being empty.
    if (fMaxPhase <= fMinPhase)
        fMinPhase = static_cast<float>(static_cast<double>(fMaxPhase) - kTiny);

    extremes.fMaxAmplitude = fMaxAmplitude;
    extremes.fMaxPhase = fMaxPhase;
    extremes.fMinPhase = fMinPhase;
}
