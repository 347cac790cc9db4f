// The example sounds written at build time open in the program's own reader with the length, rate
// and format their table promises, and each sounds like its name: the clicks sit where they
// should, the chord holds its three tones, the chirp rises, the vowel is voiced at its pitch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "make_examples/example_sounds.h"
#include "sound/xwave.h"

namespace {

using examples::ExampleKind;
using examples::ExampleSound;
using examples::kExampleRate;
using examples::kExampleSounds;

std::string PathOf(const ExampleSound& sound) {
    return std::string(TREVASK_EXAMPLES_DIR) + "/" + std::string(sound.fileName);
}

const ExampleSound& SoundOf(ExampleKind kind) {
    for (const ExampleSound& s : kExampleSounds) {
        if (s.kind == kind) {
            return s;
        }
    }
    std::abort();
}

// All sample values of the file, through the reader's own decoding.
std::vector<double> ReadAll(const ExampleSound& sound) {
    CXWave wave;
    wave.bShowMessages = false;
    if (!wave.Open(PathOf(sound))) {
        ADD_FAILURE() << "cannot open " << PathOf(sound);
        return {};
    }
    std::vector<FFTComplex> values(static_cast<std::size_t>(wave.GetSampleCount()));
    wave.DecodeWindowValues(0, wave.GetSampleCount(), values.data());
    std::vector<double> out;
    out.reserve(values.size());
    for (const FFTComplex& v : values) {
        out.push_back(v.re);
    }
    return out;
}

// Power of the frequency f (Hz) in frames [from, from + n) (Goertzel), normalised by n².
double PowerAt(const std::vector<double>& x, int32_t from, int32_t n, double f) {
    const double w = 2.0 * (4.0 * std::atan(1.0)) * f / kExampleRate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (int32_t i = from; i < from + n; ++i) {
        const double s0 = x[static_cast<std::size_t>(i)] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - c * s1 * s2) / (static_cast<double>(n) * n);
}

} // namespace

namespace examples {
// Names the sound by its file in test listings (instead of dumping the record's bytes).
void PrintTo(const ExampleSound& sound, std::ostream* os) { *os << sound.fileName; }
} // namespace examples

namespace {

class ExampleSoundFile : public ::testing::TestWithParam<ExampleSound> {};

TEST_P(ExampleSoundFile, OpensAsMono16BitPcmWithItsLengthAndRate) {
    const ExampleSound& sound = GetParam();
    CXWave wave;
    wave.bShowMessages = false;
    ASSERT_TRUE(wave.Open(PathOf(sound))) << PathOf(sound);
    EXPECT_EQ(wave.GetSampleCount(), sound.nFrames);
    EXPECT_EQ(wave.GetSampleRate(), static_cast<uint32_t>(kExampleRate));
    const WaveFormatEx& format = wave.GetFormat();
    EXPECT_EQ(format.wFormatTag, 1);
    EXPECT_EQ(format.nChannels, 1);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(format.nBlockAlign, 2);
    EXPECT_EQ(format.nAvgBytesPerSec, 2u * kExampleRate);
}

TEST_P(ExampleSoundFile, PeaksAtTheExampleLevelWithoutClipping) {
    const std::vector<double> x = ReadAll(GetParam());
    ASSERT_EQ(x.size(), static_cast<std::size_t>(GetParam().nFrames));
    double fMax = 0.0;
    for (double v : x) {
        fMax = std::max(fMax, std::fabs(v));
    }
    EXPECT_EQ(fMax, examples::kExamplePeak);
}

INSTANTIATE_TEST_SUITE_P(All, ExampleSoundFile, ::testing::ValuesIn(kExampleSounds),
                         [](const ::testing::TestParamInfo<ExampleSound>& info) {
                             std::string name(info.param.fileName);
                             return name.substr(0, name.find('.'));
                         });

TEST(ExampleClicks, AreSingleSamplesOnAFixedGridAndSilenceElsewhere) {
    const std::vector<double> x = ReadAll(SoundOf(ExampleKind::Clicks));
    ASSERT_FALSE(x.empty());
    int nClicks = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const bool bOnGrid = i % examples::kClickPeriod == examples::kClickPeriod / 2;
        EXPECT_EQ(x[i], bOnGrid ? examples::kExamplePeak : 0.0) << "frame " << i;
        nClicks += bOnGrid ? 1 : 0;
    }
    EXPECT_EQ(nClicks, 50);
}

TEST(ExampleChord, HoldsItsThreeTonesAndLittleBetweenThem) {
    const std::vector<double> x = ReadAll(SoundOf(ExampleKind::Chord));
    ASSERT_FALSE(x.empty());
    const int32_t from = kExampleRate / 4;
    const int32_t n = kExampleRate; // one second from the steady part: 1 Hz resolution
    const auto& tones = examples::kChordTones;
    for (double f : tones) {
        const double fTone = PowerAt(x, from, n, f);
        const double between[] = {0.5 * (tones[0] + tones[1]), 0.5 * (tones[1] + tones[2]),
                                  2.0 * tones[2]};
        for (double fOff : between) {
            EXPECT_GT(fTone, 1000.0 * PowerAt(x, from, n, fOff)) << f << " Hz against " << fOff;
        }
    }
}

TEST(ExampleChirp, RisesFromItsStartToItsEndFrequency) {
    const std::vector<double> x = ReadAll(SoundOf(ExampleKind::Chirp));
    ASSERT_FALSE(x.empty());
    const int32_t n = 1024;
    const double fDuration = static_cast<double>(x.size()) / kExampleRate;
    // Instantaneous frequency at the centre of a window starting at `from`.
    auto frequencyAt = [&](int32_t from) {
        const double t = (from + n / 2.0) / kExampleRate;
        return examples::kChirpStartHz +
               (examples::kChirpEndHz - examples::kChirpStartHz) * t / fDuration;
    };
    const int32_t early = kExampleRate / 10;
    const int32_t late = static_cast<int32_t>(x.size()) - kExampleRate / 10 - n;
    const double fEarly = frequencyAt(early);
    const double fLate = frequencyAt(late);
    EXPECT_GT(PowerAt(x, early, n, fEarly), 100.0 * PowerAt(x, early, n, fLate));
    EXPECT_GT(PowerAt(x, late, n, fLate), 100.0 * PowerAt(x, late, n, fEarly));
}

TEST(ExampleVowel, IsVoicedAtItsPitchWithTheFirstFormantAboveTheValleys) {
    const std::vector<double> x = ReadAll(SoundOf(ExampleKind::VowelA));
    ASSERT_FALSE(x.empty());
    const int32_t from = kExampleRate / 2;
    const int32_t n = 4096;
    // Periodicity: the normalised autocorrelation has a strong peak near the pitch period.
    const double fPeriod = kExampleRate / examples::kVowelF0Hz;
    auto correlation = [&](int32_t lag) {
        double r = 0.0, e0 = 0.0, e1 = 0.0;
        for (int32_t i = from; i < from + n; ++i) {
            const double a = x[static_cast<std::size_t>(i)];
            const double b = x[static_cast<std::size_t>(i + lag)];
            r += a * b;
            e0 += a * a;
            e1 += b * b;
        }
        return r / std::sqrt(e0 * e1);
    };
    double fBest = -1.0;
    const auto nShortest = static_cast<int32_t>(fPeriod * 0.95);
    const auto nLongest = static_cast<int32_t>(fPeriod * 1.05);
    for (int32_t lag = nShortest; lag <= nLongest; ++lag) {
        fBest = std::max(fBest, correlation(lag));
    }
    EXPECT_GT(fBest, 0.8);
    EXPECT_LT(correlation(static_cast<int32_t>(fPeriod / 2)), 0.5);

    // Spectral envelope: the harmonics near the first formant are far stronger than those in the
    // valley between the second and the third formant.
    auto bandPower = [&](double lo, double hi) {
        double p = 0.0;
        for (double f = lo; f <= hi; f += 5.0) {
            p += PowerAt(x, from, n, f);
        }
        return p;
    };
    EXPECT_GT(bandPower(600.0, 800.0), 300.0 * bandPower(1700.0, 1900.0));
}

} // namespace
