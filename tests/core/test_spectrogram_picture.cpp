// The model of the time-frequency picture, without a window: the mapping between pixels and the
// plane on both frequency scales, the ticks of the three axes, the layout of a picture of a given
// size, the colour bar's floor (silence included), and a picture of silence painted in the floor's
// colour.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/axis_ticks.h"
#include "core/spectrogram_picture.h"

namespace {

SpectrogramFrame Frame(FrequencyScale scale, double f0, double f1)
{
    SpectrogramFrame frame;
    frame.t0 = 0.5;
    frame.t1 = 2.5;
    frame.f0 = f0;
    frame.f1 = f1;
    frame.scale = scale;
    frame.width = 400;
    frame.height = 200;
    return frame;
}

struct MapCase {
    const char* name;
    FrequencyScale scale;
    double f0, f1;
    double f;        // a frequency
    double y;        // where it stands (from the top of the plot)
};

class PictureMapping : public ::testing::TestWithParam<MapCase> {};

TEST_P(PictureMapping, PixelsAndThePlaneMapBothWays)
{
    const MapCase& c = GetParam();
    const SpectrogramFrame frame = Frame(c.scale, c.f0, c.f1);
    EXPECT_NEAR(YOfFrequency(frame, c.f), c.y, 1e-9);
    EXPECT_NEAR(FrequencyOfY(frame, c.y), c.f, 1e-9 * c.f1);
    // The edges: f1 at the top, f0 at the bottom; t0 at the left, t1 at the right.
    EXPECT_NEAR(YOfFrequency(frame, c.f1), 0.0, 1e-9);
    EXPECT_NEAR(YOfFrequency(frame, c.f0), frame.height, 1e-9);
    EXPECT_DOUBLE_EQ(XOfTime(frame, 1.5), 200.0);
    EXPECT_DOUBLE_EQ(TimeOfX(frame, 100.0), 1.0);
    EXPECT_DOUBLE_EQ(XOfTime(frame, TimeOfX(frame, 123.25)), 123.25);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureMapping,
    ::testing::Values(MapCase{"LinearMiddle", FrequencyScale::Linear, 0.0, 4000.0, 2000.0, 100.0},
                      MapCase{"LinearZoomed", FrequencyScale::Linear, 1000.0, 3000.0, 2500.0, 50.0},
                      // 20 .. 20000 Hz is three decades: 200 Hz is a third of the way up.
                      MapCase{"LogDecade", FrequencyScale::Logarithmic, 20.0, 20000.0, 200.0, 200.0 * 2.0 / 3.0},
                      MapCase{"LogLowEdge", FrequencyScale::Logarithmic, 100.0, 10000.0, 1000.0, 100.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureMapping, ZeroAndBelowHaveNoPlaceOnALogarithmicAxis)
{
    const SpectrogramFrame frame = Frame(FrequencyScale::Logarithmic, 20.0, 4000.0);
    EXPECT_TRUE(std::isnan(YOfFrequency(frame, 0.0)));
    EXPECT_TRUE(std::isnan(YOfFrequency(frame, -5.0)));
    EXPECT_FALSE(std::isnan(YOfFrequency(Frame(FrequencyScale::Linear, 0.0, 4000.0), 0.0)));
}

// Two frames differing in any one part of the mapping are different pictures (the window's readout
// reads a picture only of its very view).
TEST(PictureMapping, FramesAreEqualOnlyWithTheWholeMapping)
{
    const SpectrogramFrame a = Frame(FrequencyScale::Linear, 0.0, 4000.0);
    EXPECT_EQ(a, a);
    std::vector<SpectrogramFrame> others(7, a);
    others[0].t0 = 0.6;
    others[1].t1 = 2.4;
    others[2].f0 = 20.0;
    others[3].f1 = 3000.0;
    others[4].scale = FrequencyScale::Logarithmic;
    others[5].width = 401;
    others[6].height = 201;
    for (size_t i = 0; i < others.size(); ++i)
        EXPECT_FALSE(a == others[i]) << i;
}

TEST(PictureTicks, OneTwoFiveStepsWithTheirDecimals)
{
    struct Case {
        double low, high;
        int count;
        std::vector<double> values;
        int decimals;
    };
    for (const Case& c : {Case{0.0, 2.0, 10, {0, 0.2, 0.4, 0.6, 0.8, 1.0, 1.2, 1.4, 1.6, 1.8, 2.0}, 1},
                          Case{0.5, 2.5, 3, {1.0, 2.0}, 0},
                          Case{0.0, 4000.0, 4, {0, 1000, 2000, 3000, 4000}, 0},
                          Case{-390.0, -300.0, 2, {-350.0, -300.0}, 0},
                          Case{-90.0, 0.0, 9, {-90, -80, -70, -60, -50, -40, -30, -20, -10, 0}, 0},
                          Case{0.0, 0.13, 3, {0.0, 0.05, 0.1}, 2}}) {
        int decimals = -1;
        const std::vector<double> values = RoundTicks(c.low, c.high, c.count, decimals);
        ASSERT_EQ(values.size(), c.values.size()) << c.low << ".." << c.high;
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.values[i], 1e-9) << c.low << ".." << c.high << " #" << i;
        EXPECT_EQ(decimals, c.decimals) << c.low << ".." << c.high;
    }
}

TEST(PictureTicks, AxesTicksStandWhereTheirValuesAre)
{
    const SpectrogramFrame linear = Frame(FrequencyScale::Linear, 0.0, 4000.0);
    const std::vector<PictureTick> times = TimeTicks(linear); // 400 px: about 3 ticks over 2 s
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(times.front().number, "1");
    EXPECT_DOUBLE_EQ(times.front().position, 100.0);
    const std::vector<PictureTick> freqs = FrequencyTicks(linear); // 200 px: about 4 ticks
    ASSERT_EQ(freqs.size(), 5u);
    EXPECT_EQ(freqs[2].number, "2000");
    EXPECT_DOUBLE_EQ(freqs[2].position, 100.0);

    // A logarithmic axis: 1, 2 and 5 of each decade within the range.
    std::vector<std::string> numbers;
    for (const PictureTick& t : FrequencyTicks(Frame(FrequencyScale::Logarithmic, 20.0, 4000.0)))
        numbers.push_back(t.number);
    EXPECT_EQ(numbers, (std::vector<std::string>{"20", "50", "100", "200", "500", "1000", "2000"}));

    // The colour bar: the floor at the bottom, the top of the range at the top.
    const std::vector<PictureTick> levels = LevelTicks(-90.0f, 90.0f, 180);
    ASSERT_EQ(levels.size(), 2u); // 180 px: 3 ticks wanted, 30 dB apart, rounded up to 50
    EXPECT_EQ(levels.front().number, "-50");
    EXPECT_DOUBLE_EQ(levels.front().position, 100.0);
    EXPECT_EQ(levels.back().number, "0");
    EXPECT_DOUBLE_EQ(levels.back().position, 0.0);
}

TEST(PictureLayout, ThePlotAndTheBarInsideAPictureOfAGivenSize)
{
    struct Case {
        int width, height, lines;
        PictureBox plot, bar;
    };
    for (const Case& c : {Case{1390, 576, 0, {80, 20, 1200, 500}, {1300, 20, 20, 500}},
                          Case{1390, 612, 2, {80, 56, 1200, 500}, {1300, 56, 20, 500}},
                          Case{207, 77, 0, {80, 20, 17, 1}, {117, 20, 20, 1}}}) {
        const auto layout = LayoutInPicture(c.width, c.height, c.lines);
        ASSERT_TRUE(layout) << c.width << "x" << c.height;
        EXPECT_EQ(layout->plot, c.plot) << c.width << "x" << c.height;
        EXPECT_EQ(layout->bar, c.bar) << c.width << "x" << c.height;
        EXPECT_EQ(layout->width, c.width);
        EXPECT_EQ(layout->height, c.height);
        // The same picture around its plot.
        EXPECT_EQ(LayoutAroundPlot(c.plot.width, c.plot.height, c.lines), *layout);
        // The texts stay inside the picture and off the plot.
        EXPECT_LT(layout->FrequencyLabelsRight(), layout->plot.x);
        EXPECT_GT(layout->TimeLabelsTop(), layout->plot.y + layout->plot.height);
        EXPECT_LT(layout->TimeTitleBottom(), layout->height);
        EXPECT_GT(layout->LevelLabelsLeft(), layout->bar.x + layout->bar.width);
        EXPECT_LT(layout->LevelTitleX(), layout->width);
        if (c.lines > 0) {
            EXPECT_LT(layout->HeaderTop(c.lines - 1) + SpectrogramPictureLayout::kLineHeight, layout->plot.y + 1);
        }
    }
    EXPECT_FALSE(LayoutInPicture(190, 500));
    EXPECT_FALSE(LayoutInPicture(600, 76));
}

TEST(PictureLevels, TheFloorIsTheSpanBelowTheLoudestAndSilenceSitsAtIt)
{
    struct Case {
        float maximum, span, floor;
    };
    for (const Case& c : {Case{-3.2f, 90.0f, -94.0f}, Case{0.0f, 60.0f, -60.0f}, Case{-250.5f, 50.0f, -301.0f},
                          // Nothing above silence: the span below full scale, not below silence.
                          Case{kSilentLevelDb, 90.0f, -90.0f}, Case{kSilentLevelDb, 30.0f, -30.0f}})
        EXPECT_EQ(AutoLevelFloor(c.maximum, c.span), c.floor) << c.maximum << " " << c.span;
}

// Digital silence fills every cell with the silent level: painted with the auto floor, every pixel
// is the floor's (darkest) colour, not the brightest.
TEST(PictureLevels, SilencePaintsInTheFloorsColour)
{
    SpectrogramLayout layout;
    layout.geometry = StftGeometry{64, 16, 64};
    layout.nRate = 8000;
    layout.nSamples = 800;
    layout.nFrames = layout.geometry.FrameCount(layout.nSamples);
    SpectrogramRaster raster(layout, WholeSpectrogramFrame(layout, 30, 20));
    const std::vector<float> power(static_cast<size_t>(layout.nFrames) * 33, 0.0f);
    raster.Add(SpectrogramBlock{0, static_cast<int>(layout.nFrames), 33, power.data()});
    ASSERT_EQ(raster.Maximum(), kSilentLevelDb);
    std::vector<uint32_t> pixels(30 * 20, 0);
    PaintSpectrogram(raster, AutoLevelFloor(raster.Maximum(), 90.0f), 90.0f, pixels.data(), 30);
    const Rgb floor = ViridisColour(0.0);
    const uint32_t floorPixel = 0xFF000000u | (uint32_t{floor.r} << 16) | (uint32_t{floor.g} << 8) | floor.b;
    for (size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(pixels[i], floorPixel) << i;
}

} // namespace
