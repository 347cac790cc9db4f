#include "sound/analysed_wave.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "sound/user_notice.h"

CAnalysedWave::CAnalysedWave(CXFFT* pFFT_) : pFFT(pFFT_)
{
    Spectrum = new (std::nothrow) SpectrumBin[kSpectrumBins];
    if (!Spectrum) {
        UserNotice().ShowMessage("Не хватило оперативной памяти для создания Spectrum в WaveSpectrum !",
                                 NoticeIcon::None);
    } else {
        for (int i = 0; i < kSpectrumBins; ++i) {
            Spectrum[i].fAmplitude = 1e-30f;
            Spectrum[i].fPhase = 0.0f;
        }
    }
    // Until the first analysis the extremes describe the initial array, so a viewer shown before
    // any file is open paints a defined picture.
    const SpectrumExtremes initial = InitialSpectrumExtremes();
    fMaxAmplitude = initial.fMaxAmplitude;
    fMaxPhase = initial.fMaxPhase;
    fMinPhase = initial.fMinPhase;
}

CAnalysedWave::~CAnalysedWave() { delete[] Spectrum; }

SpectrumView CAnalysedWave::View() const
{
    const bool bFile = IsOpen() && Spectrum;
    return SpectrumView{pFFT ? pFFT->nSize : nSpectrumSize, bFile ? GetSampleRate() : 0u, bFile ? Spectrum : nullptr,
                        SpectrumExtremes{fMaxAmplitude, fMaxPhase, fMinPhase}};
}

void CAnalysedWave::ComputeSpectrum(int nPos)
{
    if (pFFT)
        ComputeSpectrum(FftPlan(pFFT->nSize), nPos, FFTData);
}

void CAnalysedWave::ComputeSpectrum(const FftPlan& plan, int nPos, FFTComplex* work)
{
    if (!IsOpen() || !Spectrum)
        return;
    WaitCursorScope wait;

    const int N = plan.Size();
    if (N > kMaxFFTSize)
        return; // the spectrum array has no room for more
    SetWindowLength(N); // a refused length leaves no window; the values then come from the file
    // The centre of a window that starts within N/2 frames of the largest position is beyond
    // the 32-bit range; it is held at the largest one, and the values below then come from the file.
    PositWindow(static_cast<int32_t>(std::min<int64_t>(int64_t{N} / 2 + nPos, INT32_MAX)));
    DecodeWindowValues(nPos, N, work);

    SpectrumExtremes extremes{fMaxAmplitude, fMaxPhase, fMinPhase};
    AnalyseWindow(plan, work, Spectrum, extremes);
    nSpectrumSize = N;
    fMaxAmplitude = extremes.fMaxAmplitude;
    fMaxPhase = extremes.fMaxPhase;
    fMinPhase = extremes.fMinPhase;
    nAnalysedPos = nPos;

    RequestRepaint();
}
