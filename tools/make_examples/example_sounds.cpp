#include "example_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace examples {
namespace {

const double kPi = 4.0 * std::atan(1.0);

// Scales the signal so that its largest magnitude becomes kExamplePeak and rounds to 16 bits.
// A silent signal stays silent.
std::vector<int16_t> ToPcm(const std::vector<double>& signal) {
    double fMax = 0.0;
    for (double v : signal) {
        fMax = std::max(fMax, std::fabs(v));
    }
    const double fScale = fMax > 0.0 ? kExamplePeak / fMax : 0.0;
    std::vector<int16_t> pcm(signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i) {
        pcm[i] = static_cast<int16_t>(std::lround(signal[i] * fScale));
    }
    return pcm;
}

// Raised-cosine fade in over nIn frames and fade out over nOut frames, in place.
void ApplyFades(std::vector<double>& signal, int32_t nIn, int32_t nOut) {
    const auto n = static_cast<int32_t>(signal.size());
    for (int32_t i = 0; i < nIn && i < n; ++i) {
        signal[static_cast<std::size_t>(i)] *= 0.5 * (1.0 - std::cos(kPi * i / nIn));
    }
    for (int32_t i = 0; i < nOut && i < n; ++i) {
        signal[static_cast<std::size_t>(n - 1 - i)] *= 0.5 * (1.0 - std::cos(kPi * i / nOut));
    }
}

int32_t Ms(double ms) { return static_cast<int32_t>(kExampleRate * ms / 1000.0); }

// Rosenberg glottal flow over one period, at phase p in [0, 1): a rising half cosine over the open
// phase, a falling quarter cosine over the closing phase, then closed.
double GlottalFlow(double p) {
    constexpr double kOpen = 0.40;
    constexpr double kClosing = 0.16;
    if (p < kOpen) {
        return 0.5 * (1.0 - std::cos(kPi * p / kOpen));
    }
    if (p < kOpen + kClosing) {
        return std::cos(0.5 * kPi * (p - kOpen) / kClosing);
    }
    return 0.0;
}

// Two-pole resonator with unit gain at 0 Hz (the digital formant resonator of cascade synthesis).
class Resonator {
public:
    explicit Resonator(const Formant& f) {
        const double T = 1.0 / kExampleRate;
        fC = -std::exp(-2.0 * kPi * f.fBandwidth * T);
        fB = 2.0 * std::exp(-kPi * f.fBandwidth * T) * std::cos(2.0 * kPi * f.fCentre * T);
        fA = 1.0 - fB - fC;
    }
    double operator()(double x) {
        const double y = fA * x + fB * fY1 + fC * fY2;
        fY2 = fY1;
        fY1 = y;
        return y;
    }

private:
    double fA = 0.0, fB = 0.0, fC = 0.0;
    double fY1 = 0.0, fY2 = 0.0;
};

// A sung "а": a glottal pulse train with a gentle vibrato through the formant cascade, then the
// lip radiation (a first difference).
std::vector<double> VowelA(int32_t nFrames) {
    std::vector<double> out(static_cast<std::size_t>(nFrames));
    std::array<Resonator, kVowelFormants.size()> tract{
        Resonator(kVowelFormants[0]), Resonator(kVowelFormants[1]), Resonator(kVowelFormants[2]),
        Resonator(kVowelFormants[3])};
    double fPhase = 0.0;
    double fPrev = 0.0;
    for (int32_t n = 0; n < nFrames; ++n) {
        const double t = static_cast<double>(n) / kExampleRate;
        const double f0 = kVowelF0Hz * (1.0 + 0.012 * std::sin(2.0 * kPi * 5.5 * t));
        double v = GlottalFlow(fPhase);
        for (Resonator& r : tract) {
            v = r(v);
        }
        out[static_cast<std::size_t>(n)] = v - fPrev;
        fPrev = v;
        fPhase += f0 / kExampleRate;
        fPhase -= std::floor(fPhase);
    }
    ApplyFades(out, Ms(60), Ms(120));
    return out;
}

std::vector<double> Chord(int32_t nFrames) {
    std::vector<double> out(static_cast<std::size_t>(nFrames));
    for (int32_t n = 0; n < nFrames; ++n) {
        double v = 0.0;
        for (double f : kChordTones) {
            v += std::sin(2.0 * kPi * f * n / kExampleRate);
        }
        out[static_cast<std::size_t>(n)] = v;
    }
    ApplyFades(out, Ms(20), Ms(20));
    return out;
}

// Linear sweep: phase 2π(f0·t + (f1 − f0)·t²/(2·D)) over the duration D.
std::vector<double> Chirp(int32_t nFrames) {
    std::vector<double> out(static_cast<std::size_t>(nFrames));
    const double fDuration = static_cast<double>(nFrames) / kExampleRate;
    const double fRate = (kChirpEndHz - kChirpStartHz) / fDuration;
    for (int32_t n = 0; n < nFrames; ++n) {
        const double t = static_cast<double>(n) / kExampleRate;
        out[static_cast<std::size_t>(n)] =
            std::sin(2.0 * kPi * (kChirpStartHz * t + 0.5 * fRate * t * t));
    }
    ApplyFades(out, Ms(10), Ms(10));
    return out;
}

std::vector<double> Clicks(int32_t nFrames) {
    std::vector<double> out(static_cast<std::size_t>(nFrames));
    for (int32_t n = kClickPeriod / 2; n < nFrames; n += kClickPeriod) {
        out[static_cast<std::size_t>(n)] = 1.0;
    }
    return out;
}

} // namespace

std::vector<int16_t> Synthesise(const ExampleSound& sound) {
    switch (sound.kind) {
    case ExampleKind::VowelA:
        return ToPcm(VowelA(sound.nFrames));
    case ExampleKind::Chord:
        return ToPcm(Chord(sound.nFrames));
    case ExampleKind::Chirp:
        return ToPcm(Chirp(sound.nFrames));
    case ExampleKind::Clicks:
        return ToPcm(Clicks(sound.nFrames));
    }
    return {};
}

} // namespace examples
