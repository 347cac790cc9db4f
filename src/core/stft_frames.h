// The inner parts of the short-time synthesis (not for other callers): the frames of one thread,
// read from the sounds, analysed, modified as the mode says and transformed back.
#pragma once

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "core/stft_reading.h"
#include "engine/bin_magnitudes.h"
#include "engine/fft_paths.h"

namespace stft_parts {

// Everything a thread needs for frames: its transform work and its own open sounds.
class FrameWorker {
public:
    explicit FrameWorker(const Plan& plan) : plan(plan), work(plan.geometry, plan.window)
    {
        const int sounds = StftModeUsesTwoSounds(plan.request.mode) ? 2 : 1;
        for (int s = 0; s < sounds; ++s) {
            readers[s].wave.bShowMessages = false; // the first opening has reported any problem
            readers[s].pValues = plan.values[s];
            if (!plan.values[s] && !readers[s].wave.Open(s == 0 ? plan.request.path1 : plan.request.path2))
                throw std::runtime_error("a sound did not open again");
            readers[s].nSource = s;
            readers[s].nLength = plan.nLength;
            readers[s].fSigma = plan.sigma[s];
            readers[s].nSeed = plan.request.seed;
        }
        bins1.resize(static_cast<size_t>(plan.geometry.Bins()));
        bins2.resize(bins1.size());
        magnitudes1.resize(bins1.size());
        magnitudes2.resize(bins1.size());
    }

    // Reads the samples of frames first .. end-1 of each sound once, for the frames that follow
    // (neighbouring frames overlap: at a hop of L/4 each sample lies under four of them).
    void ReadBlock(int64_t first, int64_t end)
    {
        blockStart = plan.geometry.FrameStart(first);
        const int span = static_cast<int>(plan.geometry.FrameStart(end - 1) + plan.geometry.L - blockStart);
        for (int s = 0; s < (StftModeUsesTwoSounds(plan.request.mode) ? 2 : 1); ++s) {
            blockValues[s].resize(static_cast<size_t>(span));
            readers[s].Read(blockStart, span, blockValues[s].data());
        }
    }

    // Adds frame m's output into segment, which starts at sample segmentStart; m lies in the block
    // last read.
    void Synthesise(int64_t m, std::vector<double>& segment, int64_t segmentStart)
    {
        const int64_t start = plan.geometry.FrameStart(m);
        Analyse(0, start, bins1.data());
        if (plan.request.mode == StftMode::Swap)
            Analyse(1, start, bins2.data());
        Modify(m);
        work.SynthesiseAdd(bins1.data(), segment.data() + (start - segmentStart));
    }

    // Adds |X| of frame m of sound 1 into sums (Bins() entries); m lies in the block last read.
    void AddMagnitudes(int64_t m, std::vector<double>& sums)
    {
        Analyse(0, plan.geometry.FrameStart(m), bins1.data());
        bin_magnitudes::Magnitudes(ActiveFftPath(), bins1.data(), static_cast<int>(sums.size()), magnitudes1.data());
        for (size_t k = 0; k < sums.size(); ++k)
            sums[k] += magnitudes1[k];
    }

private:
    void Analyse(int source, int64_t start, FFTComplex* bins)
    {
        work.Analyse(blockValues[source].data() + (start - blockStart), bins);
    }

    // bins1 becomes the spectrum of the output frame m: per bin, in double precision and rounded
    // to float once, the magnitude |X1| = hypot(re, im) of the mode's choice with the phase of the
    // mode's choice (a phase factor re/|X| and im/|X|, or an angle's cosine and sine).
    void Modify(int64_t m)
    {
        const int B = plan.geometry.Bins();
        const FftPath path = ActiveFftPath();
        switch (plan.request.mode) {
        case StftMode::Identity:
            return;
        case StftMode::Swap:
            bin_magnitudes::Magnitudes(path, bins1.data(), B, magnitudes1.data());
            bin_magnitudes::Magnitudes(path, bins2.data(), B, magnitudes2.data());
            bin_magnitudes::Rescale(path, bins2.data(), magnitudes2.data(), magnitudes1.data(), B, bins1.data());
            return;
        case StftMode::MagnitudeZeroPhase:
            bin_magnitudes::Magnitudes(path, bins1.data(), B, magnitudes1.data());
            for (int k = 0; k < B; ++k)
                bins1[k] = FFTComplex{static_cast<float>(magnitudes1[k]), 0.0f};
            return;
        case StftMode::MagnitudeRandomPhase:
            bin_magnitudes::Magnitudes(path, bins1.data(), B, magnitudes1.data());
            for (int k = 0; k < B; ++k) {
                const double theta = StftRandomPhase(plan.request.seed, m, k);
                bins1[k] = FFTComplex{static_cast<float>(magnitudes1[k] * std::cos(theta)),
                                      static_cast<float>(magnitudes1[k] * std::sin(theta))};
            }
            return;
        case StftMode::PhaseUnitMagnitude:
        case StftMode::PhaseAverageMagnitude:
            bin_magnitudes::Magnitudes(path, bins1.data(), B, magnitudes1.data());
            bin_magnitudes::Rescale(path, bins1.data(), magnitudes1.data(),
                                    plan.request.mode == StftMode::PhaseUnitMagnitude ? nullptr
                                                                                     : plan.averageMagnitude.data(),
                                    B, bins1.data());
            return;
        }
    }

    const Plan& plan;
    StftFrameWork work;
    SoundReader readers[2];
    std::vector<float> blockValues[2]; // each sound's samples from blockStart on
    int64_t blockStart = 0;
    std::vector<FFTComplex> bins1, bins2;
    std::vector<double> magnitudes1, magnitudes2; // |bins1|, |bins2|
};

} // namespace stft_parts
