// The example sounds that ship with Trevask: their file names, lengths and the one sample rate they
// share, and the functions that synthesise them. Every sound is mono, signed 16-bit, at
// kExampleRate, and is the same bit for bit on every run (no random numbers, no clock).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace examples {

// Sample rate of every example, in Hz.
inline constexpr int32_t kExampleRate = 22050;

enum class ExampleKind { VowelA, Chord, Chirp, Clicks };

struct ExampleSound {
    ExampleKind kind;
    std::string_view fileName; // written into the output folder under this name
    int32_t nFrames;           // exact length in sample frames
};

inline constexpr std::array<ExampleSound, 4> kExampleSounds{{
    {ExampleKind::VowelA, "vowel_a.wav", kExampleRate * 3 / 2},
    {ExampleKind::Chord, "chord.wav", kExampleRate * 3 / 2},
    {ExampleKind::Chirp, "chirp.wav", kExampleRate * 2},
    {ExampleKind::Clicks, "clicks.wav", kExampleRate},
}};

// The chord: three tones in the ratio 4:5:6 (a just major triad on A3), in Hz.
inline constexpr std::array<double, 3> kChordTones{220.0, 275.0, 330.0};

// The chirp: a linear sweep of the instantaneous frequency over the whole file, in Hz.
inline constexpr double kChirpStartHz = 100.0;
inline constexpr double kChirpEndHz = 5000.0;

// The click train: single-sample clicks every kClickPeriod frames (50 per second), the first at
// frame kClickPeriod / 2.
inline constexpr int32_t kClickPeriod = kExampleRate / 50;

// The vowel: fundamental of the glottal pulse train and the formants (centre, bandwidth) in Hz of
// an open "а" as sung by a male voice.
inline constexpr double kVowelF0Hz = 130.0;
struct Formant {
    double fCentre;
    double fBandwidth;
};
inline constexpr std::array<Formant, 4> kVowelFormants{{
    {700.0, 90.0}, {1150.0, 110.0}, {2600.0, 160.0}, {3300.0, 200.0}}};

// Peak level of every example on the signed 16-bit scale (about -1.3 dB below full scale).
inline constexpr int16_t kExamplePeak = 28000;

// The samples of one example: exactly the nFrames of its table entry, peak magnitude kExamplePeak
// (the clicks are the peak itself).
std::vector<int16_t> Synthesise(const ExampleSound& sound);

} // namespace examples
