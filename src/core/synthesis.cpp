#include "core/synthesis.h"

#include <algorithm>
#include <new>

#include "sound/synth_writer.h"

SynthesisPipeline::SynthesisPipeline(CXFFT& fft_)
    : fft(fft_), pCopy1(new (std::nothrow) SpectrumBin[kSpectrumBins]),
      pCopy2(new (std::nothrow) SpectrumBin[kSpectrumBins])
{
}

SynthesisPipeline::~SynthesisPipeline() = default;

SynthStatus SynthesisPipeline::Run(CAnalysedWave& wave1, int32_t nPos1, CAnalysedWave& wave2,
                                   int32_t nPos2, const MixSettings& settings,
                                   const std::string& path, int16_t* pOutSamples,
                                   const SynthFileOptions& options)
{
    wave1.ComputeSpectrum(nPos1);
    wave2.ComputeSpectrum(nPos2);

    const int N = fft.nSize;
    SynthFilePtr file = BeginSynthFile(path, wave1.GetSampleRate(), options);
    if (!file)
        return SynthStatus::CannotCreate;

    // The mixing overwrites amplitudes and phases of the arrays it is given; it gets copies, so
    // each wave goes on holding the spectrum of its own window.
    const int H = std::clamp(N / 2, 0, kSpectrumBins);
    std::copy_n(wave1.Spectrum, H, pCopy1.get());
    std::copy_n(wave2.Spectrum, H, pCopy2.get());
    MixSpectra(fft, settings, pCopy1.get(), pCopy2.get(), pOutSamples);

    if (!FinishSynthFile(std::move(file), pOutSamples, N))
        return SynthStatus::CannotWrite;
    return SynthStatus::Written;
}
