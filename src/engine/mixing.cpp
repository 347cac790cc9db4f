#include "engine/mixing.h"

#include <cmath>

namespace {

// The flat amplitude of a cleared amplitude source and the peak of the written samples.
constexpr float kFlatAmplitude = 32765.0f;
constexpr double kPeakSample = 32765.0;
// Floor of the peak, so that an all-zero signal divides by something nonzero.
constexpr float kPeakFloor = 1e-20f;

SpectrumBin* SourceArray(int nSource, SpectrumBin* pSpectrum1, SpectrumBin* pSpectrum2)
{
    return nSource == 2 ? pSpectrum2 : pSpectrum1;
}

} // namespace

void MixSpectra(CXFFT& fft, const MixSettings& settings, SpectrumBin* pSpectrum1,
                SpectrumBin* pSpectrum2, int16_t* pOutSamples)
{
    MixSpectra(FftPlan(fft.nSize), settings, pSpectrum1, pSpectrum2, FFTData, pOutSamples);
}

void MixSpectra(const FftPlan& plan, const MixSettings& settings, SpectrumBin* pSpectrum1,
                SpectrumBin* pSpectrum2, FFTComplex* work, int16_t* pOutSamples)
{
    const int N = plan.Size();
    if (N < 2 || N > kMaxFFTSize)
        return; // no spectrum array holds this many bins
    const int H = N / 2;

    // Amplitude and phase arrays, worked on in place; a cleared source takes over pSpectrum1's.
    SpectrumBin* pAmpl = SourceArray(settings.nAmplSource, pSpectrum1, pSpectrum2);
    if (settings.nAmplSource == 0) {
        for (int i = 0; i < H; ++i)
            pSpectrum1[i].fAmplitude = kFlatAmplitude;
    }
    SpectrumBin* pPhase = SourceArray(settings.nPhaseSource, pSpectrum1, pSpectrum2);
    if (settings.nPhaseSource == 0) {
        for (int i = 0; i < H; ++i)
            pSpectrum1[i].fPhase = 0.0f;
    }

    // Linear phase term 2*pi*i*k, then the optional change of sign.
    const double quarterPi = std::atan(1.0);
    const double k = settings.fPhaseFactor;
    for (int i = 0; i < H; ++i) {
        const float t = static_cast<float>(static_cast<double>(8 * i) * quarterPi * k);
        pPhase[i].fPhase = static_cast<float>(static_cast<double>(pPhase[i].fPhase) + t);
    }
    if (settings.bInvertPhase) {
        for (int i = 0; i < H; ++i)
            pPhase[i].fPhase = -pPhase[i].fPhase;
    }

    // Conjugated half spectrum A*e^(-i*phi), mirrored into the upper half so that it is Hermitian;
    // the forward transform of it is then N times the inverse transform of A*e^(i*phi).
    for (int i = 0; i < H; ++i) {
        const double A = pAmpl[i].fAmplitude;
        const double phi = pPhase[i].fPhase;
        const float c = static_cast<float>(std::cos(phi));
        const float s = static_cast<float>(std::sin(phi));
        work[i].re = static_cast<float>(A * c);
        work[i].im = -static_cast<float>(A * s);
    }
    for (int i = 1; i < H; ++i) {
        work[N - i].re = work[i].re;
        work[N - i].im = -work[i].im;
    }
    // The Nyquist bin has no source and the direct component never reaches the output.
    work[H].im = 0.0f;
    work[H].re = 0.0f;
    work[0].im = 0.0f;
    work[0].re = 0.0f;

    plan.Transform(work);

    // Scale the real part so that its largest magnitude becomes 32765, truncating toward zero.
    float p = kPeakFloor;
    for (int n = 0; n < N; ++n) {
        const float r = work[n].re;
        if (r > p)
            p = r;
        if (-r > p)
            p = -r;
    }
    for (int n = 0; n < N; ++n) {
        const double sample = static_cast<double>(work[n].re) / p * kPeakSample;
        pOutSamples[n] = static_cast<int16_t>(static_cast<int>(sample));
    }
}
