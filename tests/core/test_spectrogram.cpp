// The spectrogram: ridges where the sound's frequencies are (a chirp, a chord, clicks), a calibrated
// level, the channel mean of a stereo file, the levels of scipy's stft, the same result on any
// number of threads, refusals; and its picture: cells that cover their frames and bins, the colour
// map's ends and its steady lightness.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/spectrogram.h"
#include "core/spectrogram_picture.h"
#include "support_wav.h"

namespace {

// All test files use 8000 Hz, so frequencies up to 4000 Hz are representable.
constexpr uint32_t kRate = 8000;

// Every frame's levels, in order.
struct Matrix {
    // Levels are stored frame-major, with bins values per frame.
    SpectrogramOutcome outcome;
    std::vector<float> levels; // dB
    std::vector<float> power;  // as the blocks carry them
    int bins = 0;
    const float* Frame(int64_t m) const { return levels.data() + static_cast<size_t>(m) * static_cast<size_t>(bins); }
    // Returns the bin with the highest level. Strict > keeps the lowest bin on a tie.
    int Loudest(int64_t m) const
    {
        const float* f = Frame(m);
        int best = 0;
        for (int k = 1; k < bins; ++k)
            if (f[k] > f[best])
                best = k;
        return best;
    }
};

// The layout callback records the bin count and returns true to go on. The block sink checks that
// blocks arrive contiguous and in frame order, and stores both the dB level and the raw power of
// each value.
Matrix Compute(const std::string& path, const SpectrogramSettings& settings, int threads = 1)
{
    Matrix matrix;
    int64_t expected = 0;
    matrix.outcome = RunSpectrogram(
        path, settings, threads, [&](const SpectrogramLayout& layout) { matrix.bins = layout.geometry.Bins(); return true; },
        [&](const SpectrogramBlock& block) {
            EXPECT_EQ(block.firstFrame, expected) << "blocks out of order";
            expected += block.nFrames;
            for (size_t i = 0; i < static_cast<size_t>(block.nFrames) * static_cast<size_t>(block.bins); ++i)
            {
                matrix.levels.push_back(LevelDb(block.power[i]));
                matrix.power.push_back(block.power[i]);
            }
            return true;
        });
    return matrix;
}

// DefaultWindowSpec supplies the shape's parameter, such as Kaiser's. L is the window length, H
// the hop and pad the padding factor.
SpectrogramSettings Settings(WindowShape shape, int L, int H, int pad = 1)
{
    SpectrogramSettings s;
    s.window = DefaultWindowSpec(shape);
    s.L = L;
    s.H = H;
    s.padFactor = pad;
    return s;
}

// Evaluates at(t) at t = i / kRate and rounds to the nearest integer. Callers keep amplitudes
// within int16.
std::vector<int16_t> Samples(int n, const std::function<double(double)>& at)
{
    std::vector<int16_t> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        s[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(at(static_cast<double>(i) / kRate)));
    return s;
}

class SpectrogramTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::vector<int16_t>& samples, uint16_t channels = 1)
    {
        WriteWholeFile(dir.File(name), Pcm16File(samples, channels, kRate));
        return dir.File(name);
    }
    TempDir dir;
};

TEST_F(SpectrogramTest, AChirpsRidgeFollowsItsInstantaneousFrequency)
{
    // 200 Hz rising to 3400 Hz over 2 s: f(t) = 200 + 1600 t.
    const std::string path =
        Write("chirp.wav", Samples(16000, [](double t) { return 12000.0 * std::sin(2 * M_PI * (200 * t + 800 * t * t)); }));
    // Padding narrows the bins, so pad 4 checks the same ridge on a finer grid.
    for (int pad : {1, 4}) {
        const Matrix m = Compute(path, Settings(WindowShape::Hann, 256, 64, pad), 2);
        ASSERT_EQ(m.outcome.status, SpectrogramStatus::Done);
        const SpectrogramLayout& layout = m.outcome.layout;
        // The bin width is rate / M, for example 31.25 Hz when M = 256.
        const double binHz = static_cast<double>(kRate) / layout.geometry.M;
        int checked = 0;
        for (int64_t f = 0; f < layout.nFrames; ++f) {
            const int64_t start = layout.geometry.FrameStart(f);
            // Frames that start before 0 or run past the end would blur the ridge, so they are
            // skipped.
            if (start < 0 || start + layout.geometry.L > layout.nSamples)
                continue; // a frame only partly in the sound
            const double expected = 200.0 + 1600.0 * layout.FrameTime(f);
            EXPECT_NEAR(m.Loudest(f) * binHz, expected, binHz) << "frame " << f << " pad " << pad;
            ++checked;
        }
        // Roughly (16000 - 256) / 64 ≈ 246 frames lie wholly inside the sound.
        EXPECT_GT(checked, 240);
    }
}

TEST_F(SpectrogramTest, AChordShowsThreeLinesAndAFullScaleSineReadsZeroDb)
{
    const std::string chord = Write("chord.wav", Samples(16000, [](double t) {
        return 6000.0 * (std::sin(2 * M_PI * 220 * t) + std::sin(2 * M_PI * 275 * t) + std::sin(2 * M_PI * 330 * t));
    }));
    const Matrix m = Compute(chord, Settings(WindowShape::Hann, 2048, 512));
    ASSERT_EQ(m.outcome.status, SpectrogramStatus::Done);
    const double binHz = static_cast<double>(kRate) / m.outcome.layout.geometry.M;
    // A frame in the middle: its three largest local maxima are the chord's notes.
    const float* f = m.Frame(m.outcome.layout.nFrames / 2);
    std::vector<std::pair<float, int>> peaks;
    // A local maximum is strictly above its left neighbour and at least its right one, so a flat
    // top counts once.
    for (int k = 1; k + 1 < m.bins; ++k)
        if (f[k] > f[k - 1] && f[k] >= f[k + 1])
            peaks.push_back({f[k], k});
    // Sorted from loudest to quietest.
    std::sort(peaks.rbegin(), peaks.rend());
    ASSERT_GE(peaks.size(), 3u);
    std::vector<double> found{peaks[0].second * binHz, peaks[1].second * binHz, peaks[2].second * binHz};
    std::sort(found.begin(), found.end());
    EXPECT_NEAR(found[0], 220.0, binHz);
    EXPECT_NEAR(found[1], 275.0, binHz);
    EXPECT_NEAR(found[2], 330.0, binHz);
    // Each note at amplitude 6000: 20 log10(6000 / 32768) = -14.75 dB, within the window's scalloping.
    EXPECT_NEAR(peaks[0].first, -14.75, 1.5);

    // A sine of amplitude 32767 centred on bin 64 of 1024.
    const std::string sine =
        Write("sine.wav", Samples(8192, [](double t) { return 32767.0 * std::cos(2 * M_PI * 500.0 * t); }));
    const Matrix s = Compute(sine, Settings(WindowShape::Blackman, 1024, 256));
    // 500 Hz is exactly bin 64 when M = 1024 at 8000 Hz (7.8125 Hz per bin). An amplitude of 32767
    // should read 20 log10(32767/32768) ≈ -0.0003 dB, i.e. a full-scale centred sine reads 0 dB.
    EXPECT_NEAR(s.Frame(10)[64], 20.0 * std::log10(32767.0 / 32768.0), 0.01);
}

TEST_F(SpectrogramTest, ClicksAreVerticalLinesAndSilenceIsSilent)
{
    // A click every 4000 samples, nothing between.
    std::vector<int16_t> s(16000, 0);
    // Clicks at 2000, 6000, 10000 and 14000. Their 4000-sample spacing puts at most one in any
    // 256-sample frame.
    for (size_t i = 2000; i < s.size(); i += 4000)
        s[i] = 20000;
    const Matrix m = Compute(Write("clicks.wav", s), Settings(WindowShape::Hann, 256, 64));
    const StftGeometry& g = m.outcome.layout.geometry;
    for (int64_t f = 0; f < m.outcome.layout.nFrames; ++f) {
        const int64_t start = g.FrameStart(f);
        bool click = false;
        int64_t at = 0;
        for (size_t i = 2000; i < s.size(); i += 4000)
            if (static_cast<int64_t>(i) > start && static_cast<int64_t>(i) < start + g.L - 1) {
                click = true;
                at = static_cast<int64_t>(i) - start;
            }
        const float* levels = m.Frame(f);
        if (click) {
            // One impulse: the same level in every bin, that of the window's value under it.
            const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(at) / g.L);
            // An impulse of A under window value w has the same magnitude in every bin, normalised
            // by the Hann sum L / 2, doubled, and scaled to 32768. With at = 128 and L = 256, w =
            // 1 and the level is 20 log10(40000 / 4194304) ≈ -40.4 dB.
            const double expected = 20.0 * std::log10(2.0 * 20000.0 * w / (g.L / 2.0 * 32768.0));
            for (int k = 0; k < m.bins; ++k)
                ASSERT_NEAR(levels[k], expected, 0.01) << "frame " << f << " bin " << k;
        } else if (start >= 0 && start + g.L <= static_cast<int64_t>(s.size())) {
            bool touches = false;
            for (size_t i = 2000; i < s.size(); i += 4000)
                touches |= static_cast<int64_t>(i) >= start && static_cast<int64_t>(i) < start + g.L;
            // A frame with no click anywhere in it holds only zeros, which must map exactly to
            // kSilentLevelDb.
            if (!touches) {
                for (int k = 0; k < m.bins; ++k)
                    ASSERT_EQ(levels[k], kSilentLevelDb) << "frame " << f << " bin " << k;
            }
        }
    }
}

TEST_F(SpectrogramTest, AStereoFileIsItsChannelMeanAndThreadsChangeNothing)
{
    // The right channel is v - 1000 and the left v + 1000, so the channel mean is exactly v (peaks
    // of ±10000 fit int16).
    std::vector<int16_t> mono = Samples(12000, [](double t) { return 9000.0 * std::sin(2 * M_PI * (300 * t + 400 * t * t)); });
    std::vector<int16_t> stereo;
    for (int16_t v : mono) {
        stereo.push_back(static_cast<int16_t>(v + 1000));
        stereo.push_back(static_cast<int16_t>(v - 1000));
    }
    // Hamming with L = 300, which is not a power of two, and padding 2.
    const SpectrogramSettings settings = Settings(WindowShape::Hamming, 300, 75, 2);
    const Matrix a = Compute(Write("mono.wav", mono), settings, 1);
    const Matrix b = Compute(Write("stereo.wav", stereo, 2), settings, 1);
    const Matrix c = Compute(dir.File("stereo.wav"), settings, 3);
    ASSERT_EQ(a.outcome.status, SpectrogramStatus::Done);
    ASSERT_FALSE(a.levels.empty());
    // Exact float equality: the mean must reproduce the mono samples bit for bit, and 1 or 3
    // threads must give identical levels.
    EXPECT_EQ(a.levels, b.levels);
    EXPECT_EQ(b.levels, c.levels);
}

TEST_F(SpectrogramTest, LevelsAgreeWithScipy)
{
    std::vector<int16_t> s = Samples(9000, [](double t) {
        return 7000.0 * std::sin(2 * M_PI * (150 * t + 700 * t * t)) + 3000.0 * std::sin(2 * M_PI * 1234.5 * t);
    });
    const std::string path = Write("mix.wav", s);
    struct Case {
        WindowShape shape;
        int L, H, pad;
    };
    for (const Case& c : {Case{WindowShape::Hann, 184, 46, 1}, Case{WindowShape::Rectangular, 256, 128, 2},
                          Case{WindowShape::Kaiser, 500, 125, 4}}) {
        SpectrogramSettings settings = Settings(c.shape, c.L, c.H, c.pad);
        const Matrix m = Compute(path, settings, 2);
        ASSERT_EQ(m.outcome.status, SpectrogramStatus::Done);
        // The levels are written as raw floats in native byte order for the oracle script to read.
        const std::string levels = dir.File("levels.f32");
        FILE* f = std::fopen(levels.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(m.levels.data(), sizeof(float), m.levels.size(), f);
        std::fclose(f);
        // TREVASK_PYTHON and TREVASK_TESTS_DIR are string literals joined at compile time. Paths
        // are single-quoted for the shell, and the script gets the shape, window parameter, L, H
        // and M.
        const std::string command = TREVASK_PYTHON " " TREVASK_TESTS_DIR "/core/spectrogram_oracle.py '" + levels +
                                    "' '" + path + "' " + ShapeName(c.shape) + " " +
                                    std::to_string(settings.window.param) + " " + std::to_string(c.L) + " " +
                                    std::to_string(c.H) + " " + std::to_string(m.outcome.layout.geometry.M);
        // An exit status of 0 means the script found the levels in agreement.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
}

TEST_F(SpectrogramTest, BadSettingsAndEmptySoundsAreRefused)
{
    const std::string path = Write("short.wav", std::vector<int16_t>(100, 5));
    struct Case {
        SpectrogramSettings settings;
        SpectrogramStatus status;
    };
    SpectrogramSettings kaiser = Settings(WindowShape::Kaiser, 256, 64);
    kaiser.window.param = -1.0;
    // Refused here are lengths 15 and 65537, hops 0 and 257 (more than L = 256), a padding factor
    // of 3, L = 20000 with padding 4, and a negative Kaiser parameter.
    for (const Case& c : {Case{Settings(WindowShape::Hann, 15, 4), SpectrogramStatus::BadLength},
                          Case{Settings(WindowShape::Hann, 65537, 4), SpectrogramStatus::BadLength},
                          Case{Settings(WindowShape::Hann, 256, 0), SpectrogramStatus::BadHop},
                          Case{Settings(WindowShape::Hann, 256, 257), SpectrogramStatus::BadHop},
                          Case{Settings(WindowShape::Hann, 256, 64, 3), SpectrogramStatus::BadPadding},
                          Case{Settings(WindowShape::Hann, 20000, 64, 4), SpectrogramStatus::BadPadding},
                          Case{kaiser, SpectrogramStatus::BadParameter},
                          // A sound shorter than the window still has frames: they hold it zero-padded.
                          Case{Settings(WindowShape::Hann, 256, 64), SpectrogramStatus::Done}}) {
        bool called = false;
        const SpectrogramOutcome o = RunSpectrogram(path, c.settings, 1, {}, [&](const SpectrogramBlock&) { called = true; return true; });
        EXPECT_EQ(o.status, c.status) << c.settings.L << "/" << c.settings.H;
        // The sink is called only when the run succeeds.
        EXPECT_EQ(called, c.status == SpectrogramStatus::Done);
        if (c.status != SpectrogramStatus::Done) {
            // Every refusal comes with a message.
            EXPECT_FALSE(SpectrogramStatusText(c.status, c.settings, path).empty());
        }
    }
    // Both callbacks are empty: a refused run never calls them.
    EXPECT_EQ(RunSpectrogram(Write("empty.wav", {}), Settings(WindowShape::Hann, 256, 64), 1, {}, {}).status,
              SpectrogramStatus::EmptySound);
    EXPECT_EQ(RunSpectrogram(dir.File("missing.wav"), Settings(WindowShape::Hann, 256, 64), 1, {}, {}).status,
              SpectrogramStatus::CannotOpen);
    // The sink stops it.
    EXPECT_EQ(RunSpectrogram(path, Settings(WindowShape::Hann, 16, 1), 2, {}, [](const SpectrogramBlock&) { return false; }).status,
              SpectrogramStatus::Cancelled);
}

TEST_F(SpectrogramTest, EachPictureCellHoldsTheLoudestOfWhatItCovers)
{
    const std::string path =
        Write("chirp.wav", Samples(24000, [](double t) { return 12000.0 * std::sin(2 * M_PI * (100 * t + 600 * t * t)); }));
    // The chirp runs at f = 100 + 1200 t over 3 s, giving about 750 frames at hop 32.
    const SpectrogramSettings settings = Settings(WindowShape::Hann, 256, 32);
    const Matrix m = Compute(path, settings);
    const SpectrogramLayout& layout = m.outcome.layout;
    struct Case {
        int width, height;
        FrequencyScale scale;
    };
    // Fewer and more cells than frames and bins, on both frequency scales.
    for (const Case& c : {Case{50, 40, FrequencyScale::Linear}, Case{2000, 400, FrequencyScale::Linear},
                          Case{300, 200, FrequencyScale::Logarithmic}}) {
        SpectrogramRaster raster(layout, WholeSpectrogramFrame(layout, c.width, c.height, c.scale));
        // Before any block is added, a cell has no data and reads NaN.
        EXPECT_TRUE(std::isnan(raster.Level(0, 0)));
        // The whole matrix goes in as one block of raw power.
        raster.Add(SpectrogramBlock{0, static_cast<int>(layout.nFrames), m.bins, m.power.data()});
        float loudest = kSilentLevelDb;
        for (float v : m.levels)
            loudest = std::max(loudest, v);
        // The raster's maximum must equal the loudest dB level exactly.
        EXPECT_EQ(raster.Maximum(), loudest);
        // The ridge: in every column whose time lies inside the sound, the brightest row is at the
        // chirp's frequency at that time, within a row's span or a bin.
        for (int x = 0; x < c.width; ++x) {
            const double t = raster.ColumnTime(x);
            // Columns within 0.05 s of either end lean on frames only partly in the sound, so they
            // are skipped.
            if (t < 0.05 || t > 2.95)
                continue;
            int best = 0;
            for (int y = 0; y < c.height; ++y) {
                // Every cell is filled, even with 2000 columns over 750 frames.
                ASSERT_FALSE(std::isnan(raster.Level(x, y)));
                if (raster.Level(x, y) > raster.Level(x, best))
                    best = y;
            }
            const double f = 100.0 + 1200.0 * t;
            // The tolerance is the larger of the row's frequency span and one bin, plus 40 Hz. The
            // chirp sweeps 1200 × 256 / 8000 ≈ 38 Hz during one window.
            const double rowSpan = std::abs(raster.RowFrequency(std::max(best - 1, 0)) - raster.RowFrequency(best + 1)) ;
            EXPECT_NEAR(raster.RowFrequency(best), f, std::max(rowSpan, layout.nRate / double(layout.geometry.M)) + 40.0)
                << "column " << x << " of " << c.width;
        }
    }
}

TEST(SpectrogramColours, ViridisRunsFromDarkToBrightWithSteadyLightness)
{
    // CIE L* from an sRGB colour: linearise each channel, weight to relative luminance, then apply
    // the cube-root curve.
    auto lightness = [](Rgb c) {
        auto linear = [](double v) { v /= 255.0; return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        const double y = 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
        return y > 0.008856 ? 116.0 * std::cbrt(y) - 16.0 : 903.3 * y;
    };
    double previous = 0.0;
    // All 256 steps from 0 to 1.
    for (int i = 0; i <= 255; ++i) {
        const double l = lightness(ViridisColour(i / 255.0));
        if (i > 0) {
            // Rising by about 0.3 a step; the table's 8-bit rounding may hold it back by a few hundredths.
            EXPECT_GT(l, previous - 0.05) << "step " << i;
            EXPECT_LT(l - previous, 1.0) << "step " << i; // no jump in lightness
        }
        previous = l;
    }
    // Three quarters of the way along must be at least 30 L* lighter than one quarter.
    EXPECT_GT(lightness(ViridisColour(0.75)), lightness(ViridisColour(0.25)) + 30.0);
    EXPECT_LT(lightness(ViridisColour(0.0)), 20.0);
    EXPECT_GT(lightness(ViridisColour(1.0)), 90.0);
    // Clamped outside [0, 1].
    EXPECT_EQ(ViridisColour(-3.0).g, ViridisColour(0.0).g);
    EXPECT_EQ(ViridisColour(7.0).r, ViridisColour(1.0).r);
}

} // namespace
