/*
 * Runs one synthesis of two windows. It analyses each wave's window into the wave's own spectrum,
 * creates the output file, mixes copies of the two spectra into the output samples, then finishes
 * the file. A pipeline either owns a work buffer sized for kMaxFFTSize or borrows the engine's
 * FFTData. Its two copy arrays of kSpectrumBins bins are reused by every Run.
 */
#include "core/synthesis.h"

#include <algorithm>
#include <new>

#include "sound/synth_writer.h"

SynthesisPipeline::SynthesisPipeline()
    : pCopy1(new (std::nothrow) SpectrumBin[kSpectrumBins]), pCopy2(new (std::nothrow) SpectrumBin[kSpectrumBins])
{
    try {
        pOwnWork = MakeFftBuffer(kMaxFFTSize);
        pWork = pOwnWork.get();
    } catch (const std::bad_alloc&) {
        pWork = nullptr; // IsReady() says so
    }
}

SynthesisPipeline::SynthesisPipeline(CXFFT& fft)
    : pFFT(&fft), pWork(FFTData), pCopy1(new (std::nothrow) SpectrumBin[kSpectrumBins]),
      pCopy2(new (std::nothrow) SpectrumBin[kSpectrumBins])
{
}

SynthesisPipeline::~SynthesisPipeline() = default;

SynthStatus SynthesisPipeline::Run(CAnalysedWave& wave1, int32_t nPos1, CAnalysedWave& wave2,
                                   int32_t nPos2, const MixSettings& settings,
                                   const std::string& path, int16_t* pOutSamples,
                                   const SynthFileOptions& options)
{
    // The engine's nSize is read at each call, so a change of the engine's size between runs is
    // followed.
    return Run(pFFT ? pFFT->nSize : 0, wave1, nPos1, wave2, nPos2, settings, path, pOutSamples, options);
}

SynthStatus SynthesisPipeline::Run(int N, CAnalysedWave& wave1, int32_t nPos1, CAnalysedWave& wave2,
                                   int32_t nPos2, const MixSettings& settings,
                                   const std::string& path, int16_t* pOutSamples,
                                   const SynthFileOptions& options)
{
    const FftPlan plan(N);
    // Both analyses use the one work buffer in turn; each result stays in the wave's own Spectrum.
    wave1.ComputeSpectrum(plan, nPos1, pWork);
    wave2.ComputeSpectrum(plan, nPos2, pWork);

    // The file is created before any mixing, so on CannotCreate the output samples are untouched.
    SynthFilePtr file = BeginSynthFile(path, wave1.GetSampleRate(), options);
    if (!file)
        return SynthStatus::CannotCreate;

    // The mixing overwrites amplitudes and phases of the arrays it is given; it gets copies, so
    // each wave goes on holding the spectrum of its own window.
    const int H = std::clamp(N / 2, 0, kSpectrumBins);
    std::copy_n(wave1.Spectrum, H, pCopy1.get());
    std::copy_n(wave2.Spectrum, H, pCopy2.get());
    MixSpectra(plan, settings, pCopy1.get(), pCopy2.get(), pWork, pOutSamples);

    // The file is moved into FinishSynthFile, which takes it over whether or not the write
    // succeeds.
    if (!FinishSynthFile(std::move(file), pOutSamples, N))
        return SynthStatus::CannotWrite;
    return SynthStatus::Written;
}
