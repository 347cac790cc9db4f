// One synthesis, from the two analysis windows to the written file: the computation that the
// dialog's synthesis command and trevask-cli share, so that both write the same bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/mixing.h"
#include "sound/synth_writer.h"
#include "sound/analysed_wave.h"

enum class SynthStatus {
    Written,      // the file at the path is complete
    CannotCreate, // the file could not be created; nothing was mixed and nothing changed at the path
    CannotWrite,  // the file could not be completed; the path is as it was before
};

class SynthesisPipeline {
public:
    // A pipeline with a work buffer of its own, for any N given to Run: pipelines on different
    // threads share nothing. Allocates the buffer and the two spectrum copies for the largest N
    // once; IsReady() is false when that failed.
    SynthesisPipeline();
    // The dialog's pipeline over the program's engine (not owned): N is fft.nSize at each Run and
    // the work buffer is FFTData.
    explicit SynthesisPipeline(CXFFT& fft);
    ~SynthesisPipeline();
    SynthesisPipeline(const SynthesisPipeline&) = delete;
    SynthesisPipeline& operator=(const SynthesisPipeline&) = delete;

    bool IsReady() const { return pCopy1 && pCopy2 && pWork; }

    // Analyses wave1's window at frame nPos1 and wave2's at nPos2 into their own spectra (N
    // frames each), creates the file at path (UTF-8) at wave1's sample rate, mixes copies of the
    // two spectra with settings into pOutSamples[0 .. N-1] and completes the file. The waves keep
    // the spectra of their own windows: the mixing never changes them. options: how the file is
    // placed (see BeginSynthFile). Preconditions: IsReady(), N a transform length (IsFftLength),
    // both files open, both spectrum arrays allocated, pOutSamples holds N entries.
    SynthStatus Run(int N, CAnalysedWave& wave1, int32_t nPos1, CAnalysedWave& wave2, int32_t nPos2,
                    const MixSettings& settings, const std::string& path, int16_t* pOutSamples,
                    const SynthFileOptions& options = {});
    // The same at the engine's N, for a pipeline made over an engine.
    SynthStatus Run(CAnalysedWave& wave1, int32_t nPos1, CAnalysedWave& wave2, int32_t nPos2,
                    const MixSettings& settings, const std::string& path, int16_t* pOutSamples,
                    const SynthFileOptions& options = {});

private:
    CXFFT* pFFT = nullptr;      // the engine of the dialog's pipeline, else null
    FftBuffer pOwnWork;         // the work buffer of a pipeline of its own
    FFTComplex* pWork = nullptr; // FFTData or pOwnWork
    std::unique_ptr<SpectrumBin[]> pCopy1;
    std::unique_ptr<SpectrumBin[]> pCopy2;
};
