// STOI and ESTOI: their properties (identical signals give 1, noise lowers them in order, a gain or
// an inversion of the test signal changes nothing, a delay lowers them), each step held against the
// formulas written out with numpy (tests/core/intelligibility_oracle.py), the resampler against a
// direct numpy evaluation of the same filter and output formula, and the statuses of inputs that
// give no value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "core/intelligibility.h"
#include "core/intelligibility_steps.h"
#include "core/rational_resampler.h"
#include "support_wav.h"

namespace {

using namespace intelligibility;

// A two-pole resonator at centre hertz with the given bandwidth, gain about 1 at its centre.
struct Resonator {
    double a1, a2, gain;
    double y1 = 0.0, y2 = 0.0;
    Resonator(double centre, double bandwidth, double rate)
    {
        const double r = std::exp(-std::numbers::pi * bandwidth / rate);
        a1 = 2.0 * r * std::cos(2.0 * std::numbers::pi * centre / rate);
        a2 = -r * r;
        gain = 1.0 - r;
    }
    double operator()(double x)
    {
        const double y = gain * x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// A voice-like sound: syllables of a glottal pulse train (f0 gliding between 105 and 150 Hz) through
// three formant resonators of one of four vowels, with 20 ms ramps and levels from 0 dB down to
// -26 dB, separated by pauses that hold only a hiss about 100 dB down. Silence removal drops the
// pauses and keeps the quiet syllables.
std::vector<float> SpeechLike(double rate, double seconds, uint32_t seed = 1)
{
    static const double kFormants[4][3] = {{730, 1090, 2440}, {270, 2290, 3010}, {300, 870, 2240}, {530, 1840, 2480}};
    static const double kLevels[4] = {1.0, 0.45, 0.15, 0.05};
    const size_t n = static_cast<size_t>(seconds * rate);
    const size_t syllable = static_cast<size_t>(0.22 * rate);
    const size_t pause = static_cast<size_t>(0.12 * rate);
    const size_t ramp = static_cast<size_t>(0.02 * rate);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> hiss(-1e-5, 1e-5);
    std::vector<float> out(n);
    size_t start = 0;
    for (int s = 0; start < n; ++s, start += syllable + pause) {
        Resonator f1(kFormants[s % 4][0], 80, rate), f2(kFormants[s % 4][1], 100, rate), f3(kFormants[s % 4][2], 140, rate);
        double phase = 0.0;
        for (size_t i = 0; i < syllable + pause && start + i < n; ++i) {
            double v = 0.0;
            if (i < syllable) {
                const double f0 = 105.0 + 45.0 * std::sin(std::numbers::pi * static_cast<double>(i) / syllable + s);
                phase += f0 / rate;
                const double pulse = phase >= 1.0 ? 1.0 : 0.0;
                phase -= std::floor(phase);
                const double edge = std::min({1.0, static_cast<double>(i) / ramp, static_cast<double>(syllable - i) / ramp});
                v = kLevels[s % 4] * edge * 6.0 * f3(f2(f1(pulse)));
            }
            out[start + i] = static_cast<float>(v + hiss(random));
        }
    }
    return out;
}

// Gaussian white noise of unit variance, from a fixed seed.
std::vector<float> Noise(size_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<float>(std::sqrt(-2.0 * std::log(1.0 - u(random))) * std::cos(2.0 * std::numbers::pi * u(random)));
    return out;
}

double Power(const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += static_cast<double>(v) * v;
    return sum / static_cast<double>(x.size());
}

// x plus white noise at snrDb below x's mean power.
std::vector<float> WithNoise(const std::vector<float>& x, double snrDb, uint32_t seed)
{
    const std::vector<float> noise = Noise(x.size(), seed);
    const double gain = std::sqrt(Power(x) / Power(noise) / std::pow(10.0, snrDb / 10.0));
    std::vector<float> out(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        out[i] = static_cast<float>(x[i] + gain * noise[i]);
    return out;
}

std::vector<double> ToDouble(const std::vector<float>& x) { return {x.begin(), x.end()}; }

void WriteFloats(const std::string& path, const std::vector<float>& x)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(x.data()), static_cast<std::streamsize>(x.size() * sizeof(float)));
}

std::vector<double> ReadDoubles(const std::string& path)
{
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    std::vector<double> v(static_cast<size_t>(f.tellg()) / sizeof(double));
    f.seekg(0);
    f.read(reinterpret_cast<char*>(v.data()), static_cast<std::streamsize>(v.size() * sizeof(double)));
    return v;
}

// Runs the oracle with the arguments; true when it exits with status 0.
bool RunOracle(const std::string& arguments)
{
    const std::string command = TREVASK_PYTHON " " TREVASK_TESTS_DIR "/core/intelligibility_oracle.py " + arguments;
    return std::system(command.c_str()) == 0;
}

double Peak(const std::vector<double>& v)
{
    double peak = 0.0;
    for (double x : v)
        peak = std::max(peak, std::abs(x));
    return peak;
}

// Every value of actual within tolerance times expected's peak of expected's.
void ExpectClose(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance,
                 const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    const double bound = tolerance * Peak(expected);
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_NEAR(actual[i], expected[i], bound) << what << " [" << i << "]";
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

TEST(Intelligibility, IdenticalSignalsScoreOne)
{
    for (double rate : {10000.0, 8000.0, 16000.0, 44100.0}) {
        const std::vector<float> x = SpeechLike(rate, 2.0);
        const IntelligibilityScores s = StoiAndEstoi(x, x, rate);
        ASSERT_EQ(s.status, IntelligibilityStatus::Scored) << rate;
        EXPECT_NEAR(s.stoi, 1.0, 1e-12) << rate;
        EXPECT_NEAR(s.estoi, 1.0, 1e-12) << rate;
        EXPECT_GE(s.nFrames, 60u) << rate;
    }
}

TEST(Intelligibility, ScoresFallAsWhiteNoiseRises)
{
    const double rate = 16000.0;
    const std::vector<float> x = SpeechLike(rate, 3.0);
    double lastStoi = 1.0;
    double lastEstoi = 1.0;
    for (double snr : {30.0, 10.0, 0.0, -10.0}) {
        const std::vector<float> y = WithNoise(x, snr, 5);
        const IntelligibilityResult stoi = Stoi(x, y, rate);
        const IntelligibilityResult estoi = Estoi(x, y, rate);
        ASSERT_EQ(stoi.status, IntelligibilityStatus::Scored);
        ASSERT_EQ(estoi.status, IntelligibilityStatus::Scored);
        EXPECT_LT(stoi.value, lastStoi - 0.02) << snr;
        EXPECT_LT(estoi.value, lastEstoi - 0.02) << snr;
        lastStoi = stoi.value;
        lastEstoi = estoi.value;
    }
}

TEST(Intelligibility, AGainOrInversionOfTheTestSignalChangesNothing)
{
    const double rate = 16000.0;
    const std::vector<float> x = SpeechLike(rate, 2.0);
    const std::vector<float> y = WithNoise(x, 5.0, 9);
    const IntelligibilityScores plain = StoiAndEstoi(x, y, rate);
    ASSERT_EQ(plain.status, IntelligibilityStatus::Scored);
    ASSERT_LT(plain.stoi, 0.95);
    // Powers of two scale the samples exactly; other gains round each float sample once.
    struct Case {
        float gain;
        double tolerance;
    };
    for (const Case c : {Case{-1.0f, 1e-12}, Case{4.0f, 1e-12}, Case{-0.125f, 1e-12}, Case{0.3f, 1e-6}, Case{-16.0f, 1e-12}}) {
        std::vector<float> scaled(y);
        for (float& v : scaled)
            v *= c.gain;
        const IntelligibilityScores s = StoiAndEstoi(x, scaled, rate);
        ASSERT_EQ(s.status, IntelligibilityStatus::Scored) << c.gain;
        EXPECT_NEAR(s.stoi, plain.stoi, c.tolerance) << c.gain;
        EXPECT_NEAR(s.estoi, plain.estoi, c.tolerance) << c.gain;
    }
}

TEST(Intelligibility, ADelayOfOneFrameLowersTheScores)
{
    const std::vector<float> x = SpeechLike(kRate, 3.0);
    std::vector<float> delayed(x.size(), 0.0f);
    std::copy(x.begin(), x.end() - kHop, delayed.begin() + kHop);
    const IntelligibilityScores s = StoiAndEstoi(x, delayed, kRate);
    ASSERT_EQ(s.status, IntelligibilityStatus::Scored);
    EXPECT_LT(s.stoi, 0.9);
    EXPECT_LT(s.estoi, 0.9);
}

// A test signal of digital silence has no envelope to correlate: both measures give 0, not a
// division by zero.
TEST(Intelligibility, ASilentTestSignalScoresZero)
{
    const std::vector<float> x = SpeechLike(kRate, 2.0);
    const std::vector<float> silence(x.size(), 0.0f);
    const IntelligibilityScores s = StoiAndEstoi(x, silence, kRate);
    ASSERT_EQ(s.status, IntelligibilityStatus::Scored);
    EXPECT_EQ(s.stoi, 0.0);
    EXPECT_EQ(s.estoi, 0.0);
}

TEST(Intelligibility, InputsWithoutAValueGetAStatus)
{
    const std::vector<float> speech = SpeechLike(16000.0, 2.0);
    const std::vector<float> shorter(speech.begin(), speech.end() - 1);
    const std::vector<float> zeros(speech.size(), 0.0f);
    std::vector<float> withNan(speech);
    withNan[1000] = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> withInfinity(speech);
    withInfinity[5] = -std::numeric_limits<float>::infinity();
    const std::vector<float> brief(speech.begin(), speech.begin() + 6400); // 0.4 s, some of it silent
    const std::vector<float> none;
    const std::vector<float> oneFrame(kFrameLength, 0.5f);
    struct Case {
        const char* what;
        const std::vector<float>& reference;
        const std::vector<float>& test;
        double rate;
        IntelligibilityStatus status;
    };
    using S = IntelligibilityStatus;
    const Case cases[] = {
        {"lengths differ", speech, shorter, 16000.0, S::InputsOfDifferentLength},
        {"rate 0", speech, speech, 0.0, S::BadRate},
        {"negative rate", speech, speech, -16000.0, S::BadRate},
        {"fractional rate", speech, speech, 16000.5, S::BadRate},
        {"NaN rate", speech, speech, std::numeric_limits<double>::quiet_NaN(), S::BadRate},
        {"rate below 1 kHz", speech, speech, 999.0, S::BadRate},
        {"rate above 384 kHz", speech, speech, 384001.0, S::BadRate},
        {"rate checked before lengths", speech, shorter, 0.0, S::BadRate},
        {"NaN in the reference", withNan, speech, 16000.0, S::NonFiniteSample},
        {"infinity in the test", speech, withInfinity, 16000.0, S::NonFiniteSample},
        {"silent reference", zeros, speech, 16000.0, S::SilentReference},
        {"too short after silence removal", brief, brief, 16000.0, S::TooShort},
        {"empty", none, none, 16000.0, S::TooShort},
        {"not one frame", oneFrame, oneFrame, kRate, S::TooShort},
    };
    for (const Case& c : cases) {
        const IntelligibilityResult stoi = Stoi(c.reference, c.test, c.rate);
        const IntelligibilityResult estoi = Estoi(c.reference, c.test, c.rate);
        EXPECT_EQ(stoi.status, c.status) << c.what;
        EXPECT_EQ(estoi.status, c.status) << c.what;
        EXPECT_EQ(stoi.value, 0.0) << c.what;
        EXPECT_EQ(estoi.value, 0.0) << c.what;
    }
    const IntelligibilityResult brieflyScored = Stoi(brief, brief, 16000.0);
    EXPECT_GT(brieflyScored.nFrames, 0u);
    EXPECT_LT(brieflyScored.nFrames, kIntelligibilityMinFrames);
}

// With no silent frame, n samples at 10 kHz leave FrameCount(n) frames for the silence removal and
// one fewer for the envelopes, because the frame loop never takes a frame that ends exactly on the
// last sample: 4097 samples give 31 then 30 frames (one run), 4096 give 30 then 29.
TEST(Intelligibility, ThirtyFramesAreTheShortestScoredLength)
{
    const std::vector<float> noise = Noise(4097, 3);
    const IntelligibilityResult scored = Stoi(noise, noise, kRate);
    EXPECT_EQ(scored.status, IntelligibilityStatus::Scored);
    EXPECT_EQ(scored.nFrames, 30u);
    EXPECT_NEAR(scored.value, 1.0, 1e-12);
    const std::vector<float> shorter(noise.begin(), noise.end() - 1);
    const IntelligibilityResult tooShort = Estoi(shorter, shorter, kRate);
    EXPECT_EQ(tooShort.status, IntelligibilityStatus::TooShort);
    EXPECT_EQ(tooShort.nFrames, 29u);
}

TEST(IntelligibilitySteps, FrameSpectrumIsTheDft)
{
    std::vector<double> frame(kFrameLength);
    const std::vector<float> noise = Noise(kFrameLength, 11);
    for (size_t n = 0; n < kFrameLength; ++n)
        frame[n] = noise[n] + (n == 3 ? 5.0 : 0.0) + std::cos(0.3 * static_cast<double>(n));
    std::vector<double> re(kDftLength / 2 + 1), im(kDftLength / 2 + 1);
    FrameSpectrum(frame.data(), re.data(), im.data());
    for (size_t k = 0; k <= kDftLength / 2; ++k) {
        std::complex<long double> sum = 0;
        for (size_t n = 0; n < kFrameLength; ++n)
            sum += static_cast<long double>(frame[n]) *
                   std::polar(1.0L, -2.0L * std::numbers::pi_v<long double> * static_cast<long double>(k * n % kDftLength) / kDftLength);
        EXPECT_NEAR(re[k], static_cast<double>(sum.real()), 1e-12) << k;
        EXPECT_NEAR(im[k], static_cast<double>(sum.imag()), 1e-12) << k;
    }
}

// Each step at 10 kHz (no resampling) on a voice-like sound and the same sound in white noise at
// 0 dB, against tests/core/intelligibility_oracle.py.
TEST(IntelligibilitySteps, EachStepAgreesWithNumpy)
{
    TempDir dir;
    const std::vector<float> x = SpeechLike(kRate, 2.5);
    const std::vector<float> y = WithNoise(x, 0.0, 21);
    WriteFloats(dir.File("x.f32"), x);
    WriteFloats(dir.File("y.f32"), y);
    ASSERT_TRUE(RunOracle("steps " + Quoted(dir.File("x.f32")) + " " + Quoted(dir.File("y.f32")) + " 10000 " +
                          Quoted(dir.Path().string())));
    const auto oracle = [&](const char* name) { return ReadDoubles(dir.File(std::string(name) + ".f64")); };

    // Silence removal: the pauses go, the quiet syllables stay.
    const SilenceRemoved removed = RemoveSilentFrames(ToDouble(x), ToDouble(y));
    EXPECT_EQ(static_cast<double>(removed.nKept), oracle("kept").at(0));
    EXPECT_LT(removed.nKept, FrameCount(x.size()) * 4 / 5);
    EXPECT_GT(removed.nKept, FrameCount(x.size()) / 2);
    ExpectClose(removed.reference, oracle("removed_ref"), 1e-12, "silence removal, reference");
    ExpectClose(removed.test, oracle("removed_test"), 1e-12, "silence removal, test");

    // The bands' bins, as the reference's thirdoct finds them; each band at least as wide as the one below.
    const std::vector<double> bins = oracle("bands");
    ASSERT_EQ(bins.size(), 2 * kBandCount);
    for (size_t b = 0; b < kBandCount; ++b) {
        EXPECT_EQ(static_cast<double>(ThirdOctaveBands()[b].first), bins[2 * b]) << b;
        EXPECT_EQ(static_cast<double>(ThirdOctaveBands()[b].end), bins[2 * b + 1]) << b;
    }

    // The band envelopes of the silence-removed signals.
    const BandEnvelopes clean = ComputeBandEnvelopes(removed.reference);
    const BandEnvelopes test = ComputeBandEnvelopes(removed.test);
    EXPECT_EQ(clean.nFrames, removed.nKept - 1);
    ExpectClose(clean.values, oracle("env_ref"), 1e-12, "clean envelopes");
    ExpectClose(test.values, oracle("env_test"), 1e-12, "test envelopes");

    // The runs: STOI's normalised, clipped test envelopes (the fixture clips many values) and both
    // measures' intermediate values.
    const size_t nRuns = clean.nFrames - kRunFrames + 1;
    std::vector<double> clipped(nRuns * kBandCount * kRunFrames);
    for (size_t m = 0; m < nRuns; ++m)
        for (size_t b = 0; b < kBandCount; ++b)
            ClipRun(clean.Band(b) + m, test.Band(b) + m, clipped.data() + (m * kBandCount + b) * kRunFrames);
    ExpectClose(clipped, oracle("clipped"), 1e-12, "clipped envelopes");
    const std::vector<double> scores = oracle("scores");
    EXPECT_GT(scores.at(2), 1000.0) << "values clipped";
    ExpectClose(StoiRunScores(clean, test), oracle("stoi_runs"), 1e-12, "STOI runs");
    ExpectClose(EstoiRunScores(clean, test), oracle("estoi_runs"), 1e-12, "ESTOI runs");

    // The measures.
    const IntelligibilityScores s = StoiAndEstoi(x, y, kRate);
    ASSERT_EQ(s.status, IntelligibilityStatus::Scored);
    EXPECT_EQ(s.nFrames, clean.nFrames);
    EXPECT_NEAR(s.stoi, scores.at(0), 1e-12);
    EXPECT_NEAR(s.estoi, scores.at(1), 1e-12);
    EXPECT_GT(s.stoi, 0.3);
    EXPECT_LT(s.stoi, 0.9);
}

// The whole measure at rates that need resampling, against the oracle's whole measure.
TEST(Intelligibility, AgreesWithNumpyAtOtherRates)
{
    for (double rate : {16000.0, 44100.0}) {
        TempDir dir;
        const std::vector<float> x = SpeechLike(rate, 1.6, 4);
        const std::vector<float> y = WithNoise(x, 3.0, 8);
        WriteFloats(dir.File("x.f32"), x);
        WriteFloats(dir.File("y.f32"), y);
        ASSERT_TRUE(RunOracle("steps " + Quoted(dir.File("x.f32")) + " " + Quoted(dir.File("y.f32")) + " " +
                              std::to_string(static_cast<int>(rate)) + " " + Quoted(dir.Path().string())));
        const std::vector<double> scores = ReadDoubles(dir.File("scores.f64"));
        const IntelligibilityScores s = StoiAndEstoi(x, y, rate);
        ASSERT_EQ(s.status, IntelligibilityStatus::Scored) << rate;
        EXPECT_NEAR(s.stoi, scores.at(0), 1e-10) << rate;
        EXPECT_NEAR(s.estoi, scores.at(1), 1e-10) << rate;
    }
}

TEST(IntelligibilityResampling, RatiosAreReducedToLowestTerms)
{
    struct Case {
        int64_t up, down, reducedUp, reducedDown;
    };
    for (const Case c : {Case{10000, 16000, 5, 8}, Case{10000, 44100, 100, 441}, Case{10000, 8000, 5, 4},
                         Case{10000, 48000, 5, 24}, Case{10000, 10000, 1, 1}, Case{10000, 22051, 10000, 22051}}) {
        const ResamplingRatio r = ReducedRatio(c.up, c.down);
        EXPECT_EQ(r.up, c.reducedUp) << c.down;
        EXPECT_EQ(r.down, c.reducedDown) << c.down;
    }
}

// The filter and every output sample against the oracle's zero-stuffing and direct convolution
// (which also checks itself against scipy's resample_poly), within 1e-9 of the sample (1e-6 of the
// peak at the least, for samples near zero).
TEST(IntelligibilityResampling, AgreesWithADirectNumpyEvaluation)
{
    for (double rate : {16000.0, 44100.0, 8000.0}) {
        TempDir dir;
        const std::vector<float> x = WithNoise(SpeechLike(rate, 0.3, 2), 20.0, 6);
        WriteFloats(dir.File("x.f32"), x);
        const ResamplingRatio ratio = ReducedRatio(10000, static_cast<int64_t>(rate));
        ASSERT_TRUE(RunOracle("resample " + Quoted(dir.File("x.f32")) + " " + std::to_string(ratio.up) + " " +
                              std::to_string(ratio.down) + " " + Quoted(dir.Path().string())));
        const std::vector<double> filter = ResamplingFilter(ratio);
        EXPECT_EQ(filter.size(), static_cast<size_t>(20 * std::max(ratio.up, ratio.down) + 1));
        ExpectClose(filter, ReadDoubles(dir.File("filter.f64")), 1e-13, "filter");
        const std::vector<double> y = ResampleRational(ToDouble(x), ratio);
        const std::vector<double> expected = ReadDoubles(dir.File("resampled.f64"));
        ASSERT_EQ(y.size(), (x.size() * static_cast<size_t>(ratio.up) + static_cast<size_t>(ratio.down) - 1) /
                                static_cast<size_t>(ratio.down));
        ASSERT_EQ(y.size(), expected.size());
        const double floor = 1e-6 * Peak(expected);
        for (size_t k = 0; k < y.size(); ++k)
            ASSERT_NEAR(y[k], expected[k], 1e-9 * std::max(std::abs(expected[k]), floor)) << rate << " [" << k << "]";
    }
}

} // namespace
