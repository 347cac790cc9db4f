// Whole-sound short-time synthesis: identity gives the sound back for every window shape, each
// modification agrees with scipy's stft/istft on the same frames, random choices follow the seed
// and not the threads, and bad requests are refused with nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/stft_synthesis.h"
#include "engine/stft.h"
#include "support_wav.h"

namespace {

// A sound with harmonics, a glide and a little noise: every bin of every frame has something.
std::vector<int16_t> Voice(int n, double f0, int seed, double level = 9000.0)
{
    // One sample per index; every value is filled in by the loop below.
    std::vector<int16_t> s(static_cast<size_t>(n));
    // Mixes the seed into the start of the noise generator, so each seed gives its own noise
    // stream and the fixture's three sounds differ.
    uint32_t x = static_cast<uint32_t>(seed) * 2654435761u + 7;
    for (int i = 0; i < n; ++i) {
        // Time in seconds at 8000 samples per second, the rate at which every test here writes its
        // files.
        const double t = i / 8000.0;
        double v = 0.0;
        // Six harmonics with amplitude level/h. The factor (1 + 0.2 t) makes each frequency glide
        // upward over time, and the phase offset h keeps the harmonics from all starting at zero
        // together.
        for (int h = 1; h <= 6; ++h)
            v += level / h * std::sin(2 * M_PI * h * f0 * (1.0 + 0.2 * t) * t + h);
        // One step of the linear congruential generator. Its top bits give the noise below.
        x = x * 1664525u + 1013904223u;
        // The amplitudes sum to level times 2.45 (1 + 1/2 + ... + 1/6), so dividing by 2.5 bounds
        // the tone. At the default 9000 the peak is at most 8820, then noise ((x >> 24) & 63) - 32
        // in [-32, 31] is added.
        s[static_cast<size_t>(i)] = static_cast<int16_t>(v / 2.5 + static_cast<double>((x >> 24) & 63) - 32);
    }
    return s;
}

// Reads a PCM 16 file written by Pcm16File back as samples. The data starts after 44 bytes, as the
// size check in the long-sound test bears out (44 + 2 per sample).
std::vector<int16_t> SamplesOf(const std::string& path)
{
    const Bytes b = ReadWholeFile(path);
    std::vector<int16_t> s;
    // The i + 1 bound stops a trailing odd byte from being read as half a sample.
    for (size_t i = 44; i + 1 < b.size(); i += 2)
        s.push_back(static_cast<int16_t>(b[i] | (b[i + 1] << 8)));
    return s;
}

// Each test gets a fresh folder holding a.wav, b.wav and a2.wav. Request then points a request at
// the first two and at out.wav in that same folder.
class StftTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sound1 = Voice(6000, 140.0, 1);
        sound2 = Voice(5000, 210.0, 2);
        WriteWholeFile(dir.File("a.wav"), Pcm16File(sound1, 1, 8000));
        WriteWholeFile(dir.File("b.wav"), Pcm16File(sound2, 1, 8000));
        // The same as a (L + R) / 2 stereo file.
        std::vector<int16_t> stereo;
        // Each stereo frame is v + 101 and v - 101. Their mean is exactly v, so a channel-mean
        // reader must give sound1 back.
        for (int16_t v : sound1) {
            stereo.push_back(static_cast<int16_t>(v + 101));
            stereo.push_back(static_cast<int16_t>(v - 101));
        }
        WriteWholeFile(dir.File("a2.wav"), Pcm16File(stereo, 2, 8000));
    }
    // Builds a request with the window parameter 0 for every shape. Tests then change only the
    // fields they are about.
    StftRequest Request(StftMode mode, WindowShape shape, int L, int H) const
    {
        StftRequest r;
        r.path1 = dir.File("a.wav");
        r.path2 = dir.File("b.wav");
        r.window = WindowSpec{shape, 0.0};
        r.L = L;
        r.H = H;
        r.mode = mode;
        // The output lies in the test's folder, so BadRequestsAreRefusedAndWriteNothing can detect
        // any file left behind by comparing the folder's entries.
        r.output = dir.File("out.wav");
        return r;
    }
    TempDir dir;
    std::vector<int16_t> sound1, sound2;
};

// pad is copied into padFactor. The cases use 1, 2 and 4.
struct ShapeCase {
    WindowShape shape;
    int L, H, pad;
};

TEST_F(StftTest, IdentityGivesTheSoundBackForEveryWindowShape)
{
    // The lengths are mostly not powers of two. The last case's window, 6000, is as long as the
    // whole sound.
    const ShapeCase cases[] = {{WindowShape::Rectangular, 300, 300, 1}, {WindowShape::Hann, 400, 100, 1},
                               {WindowShape::Hamming, 256, 128, 2},    {WindowShape::Blackman, 500, 125, 4},
                               {WindowShape::Gaussian, 333, 83, 1},    {WindowShape::Kaiser, 1024, 256, 1},
                               {WindowShape::DolphChebyshev, 401, 100, 2}, {WindowShape::Hann, 6000, 1500, 1}};
    // For each shape, one integer step of difference is allowed for rounding. No sample may clip,
    // since the sound stays well below full scale.
    for (const ShapeCase& c : cases) {
        StftRequest r = Request(StftMode::Identity, c.shape, c.L, c.H);
        r.padFactor = c.pad;
        r.scale = StftScale::None;
        r.nThreads = 2;
        const StftOutcome outcome = RunStftSynthesis(r);
        ASSERT_EQ(outcome.status, StftStatus::Written) << ShapeName(c.shape);
        const std::vector<int16_t> out = SamplesOf(r.output);
        ASSERT_EQ(out.size(), sound1.size()) << ShapeName(c.shape);
        int worst = 0;
        for (size_t i = 0; i < out.size(); ++i)
            worst = std::max(worst, std::abs(out[i] - sound1[i]));
        EXPECT_LE(worst, 1) << ShapeName(c.shape) << " L=" << c.L << " H=" << c.H;
        EXPECT_EQ(outcome.nClipped, 0);
    }
}

TEST_F(StftTest, AStereoSoundIsItsChannelMean)
{
    // A hop of a quarter of the window, with no scaling, so the samples can be compared directly
    // with sound1.
    StftRequest r = Request(StftMode::Identity, WindowShape::Hann, 256, 64);
    r.path1 = dir.File("a2.wav");
    r.scale = StftScale::None;
    ASSERT_EQ(RunStftSynthesis(r).status, StftStatus::Written);
    const std::vector<int16_t> out = SamplesOf(r.output);
    ASSERT_EQ(out.size(), sound1.size());
    // Checks every sample rather than the worst one, so a failure names the first index that
    // strays.
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_LE(std::abs(out[i] - sound1[i]), 1) << i;
}

// Each modification against scipy.signal.stft/istft computed on the same frames (tests/core/
// stft_oracle.py), with windows of several shapes and lengths that are no power of two.
TEST_F(StftTest, EveryModificationAgreesWithScipy)
{
    // A mode, a window geometry and a scaling. The oracle script is given the same values on its
    // command line.
    struct Case {
        StftMode mode;
        WindowShape shape;
        int L, H, pad;
        StftScale scale;
    };
    const Case cases[] = {
        {StftMode::Swap, WindowShape::Hann, 400, 100, 1, StftScale::None},
        {StftMode::Swap, WindowShape::Rectangular, 256, 64, 2, StftScale::Peak},
        {StftMode::MagnitudeZeroPhase, WindowShape::Hamming, 320, 80, 1, StftScale::Peak},
        {StftMode::PhaseUnitMagnitude, WindowShape::Blackman, 240, 60, 4, StftScale::Peak},
        {StftMode::PhaseAverageMagnitude, WindowShape::Kaiser, 500, 125, 1, StftScale::Peak},
        {StftMode::Identity, WindowShape::DolphChebyshev, 129, 32, 2, StftScale::None},
        {StftMode::MagnitudeZeroPhase, WindowShape::Gaussian, 200, 25, 1, StftScale::Peak},
    };
    for (const Case& c : cases) {
        StftRequest r = Request(c.mode, c.shape, c.L, c.H);
        r.padFactor = c.pad;
        r.scale = c.scale;
        r.nThreads = 3;
        const StftOutcome outcome = RunStftSynthesis(r);
        ASSERT_EQ(outcome.status, StftStatus::Written) << StftModeName(c.mode);
        // The script re-reads the written file and both inputs, and its exit status is the
        // verdict. Paths are single-quoted for the shell. M is the value reported in the synthesis
        // outcome.
        std::string command = TREVASK_PYTHON " " TREVASK_TESTS_DIR "/core/stft_oracle.py '" + r.output + "' " +
                              StftScaleName(c.scale) + " " + StftModeName(c.mode) + " " + ShapeName(c.shape) +
                              " 0 " + std::to_string(c.L) + " " + std::to_string(c.H) + " " +
                              std::to_string(outcome.M) + " '" + r.path1 + "'";
        // Only modes that take two sounds get the second path. The others would be given an extra
        // argument.
        if (StftModeUsesTwoSounds(c.mode))
            command += " '" + r.path2 + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
}

TEST_F(StftTest, RandomPhaseAndNoiseFollowTheSeedNotTheThreads)
{
    // The noise at 10 dB SNR and the random phases both draw on the seed, so both are checked
    // here.
    StftRequest r = Request(StftMode::MagnitudeRandomPhase, WindowShape::Hann, 256, 64);
    r.snrDb = 10.0;
    r.seed = 42;
    r.nThreads = 1;
    r.output = dir.File("one.wav");
    ASSERT_EQ(RunStftSynthesis(r).status, StftStatus::Written);
    r.nThreads = 4;
    r.output = dir.File("four.wav");
    ASSERT_EQ(RunStftSynthesis(r).status, StftStatus::Written);
    // Byte-for-byte equality: the thread count must not change a single random draw.
    EXPECT_EQ(ReadWholeFile(dir.File("one.wav")), ReadWholeFile(dir.File("four.wav")));
    r.seed = 43;
    r.output = dir.File("other.wav");
    ASSERT_EQ(RunStftSynthesis(r).status, StftStatus::Written);
    // A different seed must change the file, so the seed is really used.
    EXPECT_NE(ReadWholeFile(dir.File("one.wav")), ReadWholeFile(dir.File("other.wav")));
}

// The random phases cover the whole circle, not a part of it: over ten thousand (frame, bin) pairs
// of a seed every value lies in [-pi, pi), each quarter of the circle holds about a quarter of them
// and their mean is near 0. The bounds sit at least six standard deviations from what a uniform
// draw gives (a quarter's share: 0.25 +- 0.0043; the mean: 0 +- 0.018), and far from what a draw
// over half the circle gives (a half empty, a mean of +-pi/2).
TEST(StftRandomPhase, SpreadsEvenlyOverTheWholeCircle)
{
    // Three seeds, including both ends of the 64-bit range.
    for (const uint64_t seed : {uint64_t{0}, uint64_t{42}, uint64_t{0xFFFFFFFFFFFFFFFF}}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        constexpr int kSide = 100;
        int quarters[4] = {0, 0, 0, 0};
        // least starts at pi and most at -pi, so the first value updates both.
        double sum = 0.0, least = M_PI, most = -M_PI;
        for (int64_t m = 0; m < kSide; ++m) {
            for (int k = 0; k < kSide; ++k) {
                const double theta = StftRandomPhase(seed, m, k);
                ASSERT_GE(theta, -M_PI) << "frame " << m << ", bin " << k;
                ASSERT_LT(theta, M_PI) << "frame " << m << ", bin " << k;
                // theta + pi lies in [0, 2 pi), so dividing by pi/2 gives 0 to just under 4. For
                // example, -pi/4 gives 1.5, which is quarter 1. min(3, ...) holds the count in
                // range if rounding reaches 4.
                ++quarters[std::min(3, static_cast<int>((theta + M_PI) / (M_PI / 2)))];
                sum += theta;
                least = std::min(least, theta);
                most = std::max(most, theta);
            }
        }
        // Ten thousand draws per seed. A uniform quarter share then has standard deviation 0.0043.
        constexpr double n = kSide * kSide;
        for (int q = 0; q < 4; ++q) {
            // 0.22 and 0.28 sit 0.03 from 0.25, about seven standard deviations.
            EXPECT_GT(quarters[q] / n, 0.22) << "quarter " << q;
            EXPECT_LT(quarters[q] / n, 0.28) << "quarter " << q;
        }
        // The mean of a uniform draw has standard deviation about 0.018. The bound 0.11 is about
        // six of them.
        EXPECT_LT(std::fabs(sum / n), 0.11);
        // Both ends of the range are reached (no value within 0.01 of an end has odds e^-16).
        EXPECT_LT(least, -M_PI + 0.01);
        EXPECT_GT(most, M_PI - 0.01);
    }
}

// A sound long enough for many blocks of frames (each thread's share of the work, overlap-added
// across their borders) and several chunks of the final rounding: the identity still gives it
// back sample by sample, and a scaled swap is the same file on one thread and on several.
TEST_F(StftTest, ALongSoundCrossesBlocksAndChunksWholeWhateverTheThreads)
{
    // 300001 samples is odd and not a multiple of the hop, so the last frame is partial. The
    // second sound is shorter than the first.
    const std::vector<int16_t> long1 = Voice(300001, 140.0, 4), long2 = Voice(290000, 95.0, 5);
    WriteWholeFile(dir.File("long1.wav"), Pcm16File(long1, 1, 8000));
    WriteWholeFile(dir.File("long2.wav"), Pcm16File(long2, 1, 8000));
    StftRequest r = Request(StftMode::Identity, WindowShape::Hann, 300, 75);
    r.path1 = dir.File("long1.wav");
    r.scale = StftScale::None;
    r.nThreads = 3;
    ASSERT_EQ(RunStftSynthesis(r).status, StftStatus::Written);
    const std::vector<int16_t> out = SamplesOf(r.output);
    ASSERT_EQ(out.size(), long1.size());
    int worst = 0;
    for (size_t i = 0; i < out.size(); ++i)
        worst = std::max(worst, std::abs(out[i] - long1[i]));
    EXPECT_LE(worst, 1);

    r = Request(StftMode::Swap, WindowShape::Hamming, 1000, 250);
    r.path1 = dir.File("long1.wav");
    r.path2 = dir.File("long2.wav");
    Bytes first;
    // The first run's bytes are kept, and each later thread count must reproduce them.
    for (const int threads : {1, 2, 3}) {
        r.nThreads = threads;
        r.output = dir.File("swap" + std::to_string(threads) + ".wav");
        ASSERT_EQ(RunStftSynthesis(r).status, StftStatus::Written);
        const Bytes bytes = ReadWholeFile(r.output);
        // The swap's file holds as many samples as the second sound, behind 44 bytes.
        ASSERT_EQ(bytes.size(), 44u + 2u * long2.size());
        if (first.empty())
            first = bytes;
        EXPECT_EQ(bytes, first) << threads << " threads";
    }
}

TEST_F(StftTest, NoiseAtAGivenSnrHasThatLevel)
{
    // The identity of a noisy sound minus the sound is the noise: its power is the sound's / 10^(SNR/10).
    StftRequest r = Request(StftMode::Identity, WindowShape::Hann, 256, 64);
    r.scale = StftScale::None;
    r.snrDb = 6.0;
    r.seed = 7;
    ASSERT_EQ(RunStftSynthesis(r).status, StftStatus::Written);
    const std::vector<int16_t> out = SamplesOf(r.output);
    // Noise is the output minus the sound. Its power ratio to the sound gives the SNR in dB,
    // allowed within 0.2 of 6.
    double signal = 0.0, noise = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        signal += static_cast<double>(sound1[i]) * sound1[i];
        // The cast on the first factor makes the product a double, so squares of differences up to
        // 65535 cannot overflow int.
        noise += static_cast<double>(out[i] - sound1[i]) * (out[i] - sound1[i]);
    }
    EXPECT_NEAR(10.0 * std::log10(signal / noise), 6.0, 0.2);
}

TEST_F(StftTest, TheRmsScaleMatchesTheFirstSoundsLevel)
{
    StftRequest r = Request(StftMode::PhaseUnitMagnitude, WindowShape::Hann, 256, 64);
    r.scale = StftScale::Rms;
    ASSERT_EQ(RunStftSynthesis(r).status, StftStatus::Written);
    const std::vector<int16_t> out = SamplesOf(r.output);
    // The ratio of root-mean-square levels must be within 1% of 1.
    double a = 0.0, b = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        a += static_cast<double>(sound1[i]) * sound1[i];
        b += static_cast<double>(out[i]) * out[i];
    }
    EXPECT_NEAR(std::sqrt(b / a), 1.0, 0.01);
}

TEST_F(StftTest, ClippingIsCounted)
{
    // A sound at full scale through a phase-only synthesis at its own RMS level overshoots.
    WriteWholeFile(dir.File("loud.wav"), Pcm16File(Voice(4000, 300.0, 3, 36000.0), 1, 8000));
    // Zero phase over a loud sound piles each frame's energy together, which pushes peaks past
    // full scale.
    StftRequest r = Request(StftMode::MagnitudeZeroPhase, WindowShape::Hann, 512, 128);
    r.path1 = dir.File("loud.wav");
    r.scale = StftScale::Rms;
    const StftOutcome outcome = RunStftSynthesis(r);
    ASSERT_EQ(outcome.status, StftStatus::Written);
    int64_t atLimit = 0;
    for (int16_t v : SamplesOf(r.output))
        atLimit += v == 32767 || v == -32768;
    EXPECT_GT(outcome.nClipped, 0);
    EXPECT_EQ(outcome.nClipped, atLimit);
}

TEST_F(StftTest, BadRequestsAreRefusedAndWriteNothing)
{
    // The extra inputs are written before the snapshot, so only files left by the synthesis would
    // change the folder.
    WriteWholeFile(dir.File("empty.wav"), Pcm16File({}, 1, 8000));
    WriteWholeFile(dir.File("fast.wav"), Pcm16File(sound2, 1, 16000));
    WriteWholeFile(dir.File("short.wav"), Pcm16File(std::vector<int16_t>(100, 5), 1, 8000));
    struct Case {
        const char* name;
        void (*change)(StftRequest&, const TempDir&);
        StftStatus status;
    };
    // Each case changes one thing in a valid two-sound request (Hann 256 hop 64). For example,
    // 40000 padded by 2 is 80000, over 65536, and r.L + 1 is a hop of 257.
    const Case cases[] = {
        {"window too short", [](StftRequest& r, const TempDir&) { r.L = 8; }, StftStatus::BadLength},
        {"window too long", [](StftRequest& r, const TempDir&) { r.L = 65537; }, StftStatus::BadLength},
        {"hop 0", [](StftRequest& r, const TempDir&) { r.H = 0; }, StftStatus::BadHop},
        {"hop beyond the window", [](StftRequest& r, const TempDir&) { r.H = r.L + 1; }, StftStatus::BadHop},
        {"padding 3", [](StftRequest& r, const TempDir&) { r.padFactor = 3; }, StftStatus::BadPadding},
        {"padded beyond 65536", [](StftRequest& r, const TempDir&) { r.L = 40000; r.padFactor = 2; },
         StftStatus::BadPadding},
        {"negative kaiser beta", [](StftRequest& r, const TempDir&) { r.window = {WindowShape::Kaiser, -1.0}; },
         StftStatus::BadParameter},
        {"NaN SNR", [](StftRequest& r, const TempDir&) { r.snrDb = std::nan(""); }, StftStatus::BadSnr},
        {"Hann hopped by its length", [](StftRequest& r, const TempDir&) { r.H = r.L; }, StftStatus::NoOverlap},
        {"missing sound", [](StftRequest& r, const TempDir& d) { r.path2 = d.File("none.wav"); },
         StftStatus::CannotOpen},
        {"two rates", [](StftRequest& r, const TempDir& d) { r.path2 = d.File("fast.wav"); },
         StftStatus::RatesDiffer},
        {"empty sound", [](StftRequest& r, const TempDir& d) { r.path1 = d.File("empty.wav"); },
         StftStatus::EmptySound},
        {"shorter than the window", [](StftRequest& r, const TempDir& d) { r.path1 = d.File("short.wav"); },
         StftStatus::ShorterThanWindow},
        {"no folder", [](StftRequest& r, const TempDir& d) { r.output = d.File("no/out.wav"); },
         StftStatus::CannotCreate},
    };
    // After every refusal the folder must be exactly as before: no output and no temporary.
    const std::vector<std::string> before = dir.Entries();
    for (const Case& c : cases) {
        StftRequest r = Request(StftMode::Swap, WindowShape::Hann, 256, 64);
        c.change(r, dir);
        EXPECT_EQ(RunStftSynthesis(r).status, c.status) << c.name;
        EXPECT_EQ(dir.Entries(), before) << c.name;
    }
}

TEST_F(StftTest, ACancelledSynthesisLeavesNothing)
{
    // Long enough for several blocks of frames, so that the second report comes before the end.
    WriteWholeFile(dir.File("long.wav"), Pcm16File(Voice(200000, 140.0, 4), 1, 8000));
    // A short window and hop on 200000 samples make many frames, so progress is reported more than
    // once.
    StftRequest r = Request(StftMode::Identity, WindowShape::Hann, 64, 16);
    r.path1 = dir.File("long.wav");
    r.nThreads = 2;
    int calls = 0;
    // The callback returns true on the first report and false on the second, which asks the
    // synthesis to stop. The output must then not exist.
    const StftOutcome outcome = RunStftSynthesis(r, {}, [&](int64_t, int64_t) { return ++calls < 2; });
    EXPECT_EQ(outcome.status, StftStatus::Cancelled);
    EXPECT_FALSE(std::filesystem::exists(r.output));
}

TEST(StftGeometry, EverySampleLiesUnderTheSameWindowPositions)
{
    // Each pair is window length and hop. 16/16 has no overlap, and 1000/7 overlaps about 143
    // times.
    for (const auto& [L, H] : std::vector<std::pair<int, int>>{{16, 16}, {100, 30}, {256, 64}, {1000, 7}}) {
        const StftGeometry g{L, H, 0};
        // Lengths at the edges: a single sample, one short of the window, exactly the window, and
        // several windows plus three.
        for (int64_t n : {int64_t{1}, int64_t{L - 1}, int64_t{L}, int64_t{5 * L + 3}}) {
            std::vector<int> cover(static_cast<size_t>(n), 0);
            for (int64_t m = 0; m < g.FrameCount(n); ++m) {
                EXPECT_LT(g.FrameStart(m), n);
                // A frame may start before 0, so coverage is counted only over samples that exist.
                for (int64_t i = std::max<int64_t>(0, g.FrameStart(m)); i < std::min(n, g.FrameStart(m) + L); ++i)
                    ++cover[static_cast<size_t>(i)];
            }
            // The first frame past the end starts within one hop after n, so no frame that touches
            // the sound is left out.
            EXPECT_LE(g.FrameStart(g.FrameCount(n)) , n + H) ;
            EXPECT_GE(g.FrameStart(g.FrameCount(n)), n) << "the next frame would hold nothing";
            // Each sample lies under floor(L/H) or ceil(L/H) frames. For 100/30 that is 3 or 4.
            for (int c : cover)
                ASSERT_TRUE(c == L / H || c == (L + H - 1) / H) << L << " " << H << " " << n;
        }
    }
}

} // namespace
