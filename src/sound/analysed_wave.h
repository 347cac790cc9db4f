// A sound file together with the spectrum of its current analysis window: what a spectrum viewer
// shows. The viewer holds one and hears of every new spectrum through fnSpectrumChanged.
#pragma once

#include <functional>

#include "engine/spectrum.h"
#include "sound/xwave.h"

class CAnalysedWave : public CXWave {
public:
    // pFFT: the program's engine (not owned). Allocates the spectrum array once, for
    // the largest N; a failed allocation is reported and that array stays null.
    explicit CAnalysedWave(CXFFT* pFFT);
    ~CAnalysedWave() override;

    // Analyses the window of N = pFFT->nSize frames that starts at frame nPos with the engine's
    // work buffer FFTData: ComputeSpectrum(FftPlan(pFFT->nSize), nPos, FFTData). Does nothing
    // without an engine.
    void ComputeSpectrum(int nPos);

    // Analyses the window of N = plan.Size() frames that starts at frame nPos: reads it into work
    // (N entries, aligned as FftPlan::Transform needs), transforms it, stores amplitudes and
    // unwrapped phases of bins 0 .. N/2-1 with their extremes, then asks for a repaint. Does
    // nothing at all when no file is open or N > 65536. Uses no state shared with other waves.
    void ComputeSpectrum(const FftPlan& plan, int nPos, FFTComplex* work);


    // Bins 0 .. N/2-1 are in use; null when it could not be allocated.
    SpectrumBin* Spectrum = nullptr;
    CXFFT* pFFT = nullptr;
    float fMaxAmplitude;
    float fMaxPhase;
    float fMinPhase;
    // The first frame of the window last analysed (0 before the first analysis).
    int32_t nAnalysedPos = 0;

    // The spectrum as its readers take it: N = pFFT->nSize (for a wave without an engine, N of
    // the last analysis, 0 before the first), the file's sample rate, the bins and the extremes;
    // no bins and no rate while no file is open.
    SpectrumView View() const;

    // N of the last analysis; 0 before the first.
    int nSpectrumSize = 0;

    // Called after every analysis (the viewer repaints); may be empty.
    std::function<void()> fnSpectrumChanged;

protected:
    // Called after every analysis; calls fnSpectrumChanged.
    virtual void RequestRepaint()
    {
        if (fnSpectrumChanged)
            fnSpectrumChanged();
    }
};
