/*
 * Maps a spectrogram onto a fixed grid of pixels, paints it with viridis, and places the axes,
 * ticks and colour bar around it. A SpectrogramFrame fixes the time range, the frequency range and
 * scale, and the size, and the four mapping functions convert between plot coordinates and time or
 * frequency. The SpectrogramRaster constructor works out once which STFT frames fall in each
 * column and which bins fall in each row. Add then folds each arriving block into the cells by
 * taking maxima, so blocks may come in any order. PaintSpectrogram colours the cells from a floor
 * and a span, which AutoLevelFloor can derive from Maximum().
 */
#include "core/spectrogram_picture.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <limits>

#include "core/axis_ticks.h"

namespace {

// viridis, sampled at 256 evenly spaced points, rounded to 8 bits.
constexpr uint8_t kViridis[256][3] = {
    {68, 1, 84}, {68, 2, 86}, {69, 4, 87}, {69, 5, 89},
    {70, 7, 90}, {70, 8, 92}, {70, 10, 93}, {70, 11, 94},
    {71, 13, 96}, {71, 14, 97}, {71, 16, 99}, {71, 17, 100},
    {71, 19, 101}, {72, 20, 103}, {72, 22, 104}, {72, 23, 105},
    {72, 24, 106}, {72, 26, 108}, {72, 27, 109}, {72, 28, 110},
    {72, 29, 111}, {72, 31, 112}, {72, 32, 113}, {72, 33, 115},
    {72, 35, 116}, {72, 36, 117}, {72, 37, 118}, {72, 38, 119},
    {72, 40, 120}, {72, 41, 121}, {71, 42, 122}, {71, 44, 122},
    {71, 45, 123}, {71, 46, 124}, {71, 47, 125}, {70, 48, 126},
    {70, 50, 126}, {70, 51, 127}, {70, 52, 128}, {69, 53, 129},
    {69, 55, 129}, {69, 56, 130}, {68, 57, 131}, {68, 58, 131},
    {68, 59, 132}, {67, 61, 132}, {67, 62, 133}, {66, 63, 133},
    {66, 64, 134}, {66, 65, 134}, {65, 66, 135}, {65, 68, 135},
    {64, 69, 136}, {64, 70, 136}, {63, 71, 136}, {63, 72, 137},
    {62, 73, 137}, {62, 74, 137}, {62, 76, 138}, {61, 77, 138},
    {61, 78, 138}, {60, 79, 138}, {60, 80, 139}, {59, 81, 139},
    {59, 82, 139}, {58, 83, 139}, {58, 84, 140}, {57, 85, 140},
    {57, 86, 140}, {56, 88, 140}, {56, 89, 140}, {55, 90, 140},
    {55, 91, 141}, {54, 92, 141}, {54, 93, 141}, {53, 94, 141},
    {53, 95, 141}, {52, 96, 141}, {52, 97, 141}, {51, 98, 141},
    {51, 99, 141}, {50, 100, 142}, {50, 101, 142}, {49, 102, 142},
    {49, 103, 142}, {49, 104, 142}, {48, 105, 142}, {48, 106, 142},
    {47, 107, 142}, {47, 108, 142}, {46, 109, 142}, {46, 110, 142},
    {46, 111, 142}, {45, 112, 142}, {45, 113, 142}, {44, 113, 142},
    {44, 114, 142}, {44, 115, 142}, {43, 116, 142}, {43, 117, 142},
    {42, 118, 142}, {42, 119, 142}, {42, 120, 142}, {41, 121, 142},
    {41, 122, 142}, {41, 123, 142}, {40, 124, 142}, {40, 125, 142},
    {39, 126, 142}, {39, 127, 142}, {39, 128, 142}, {38, 129, 142},
    {38, 130, 142}, {38, 130, 142}, {37, 131, 142}, {37, 132, 142},
    {37, 133, 142}, {36, 134, 142}, {36, 135, 142}, {35, 136, 142},
    {35, 137, 142}, {35, 138, 141}, {34, 139, 141}, {34, 140, 141},
    {34, 141, 141}, {33, 142, 141}, {33, 143, 141}, {33, 144, 141},
    {33, 145, 140}, {32, 146, 140}, {32, 146, 140}, {32, 147, 140},
    {31, 148, 140}, {31, 149, 139}, {31, 150, 139}, {31, 151, 139},
    {31, 152, 139}, {31, 153, 138}, {31, 154, 138}, {30, 155, 138},
    {30, 156, 137}, {30, 157, 137}, {31, 158, 137}, {31, 159, 136},
    {31, 160, 136}, {31, 161, 136}, {31, 161, 135}, {31, 162, 135},
    {32, 163, 134}, {32, 164, 134}, {33, 165, 133}, {33, 166, 133},
    {34, 167, 133}, {34, 168, 132}, {35, 169, 131}, {36, 170, 131},
    {37, 171, 130}, {37, 172, 130}, {38, 173, 129}, {39, 173, 129},
    {40, 174, 128}, {41, 175, 127}, {42, 176, 127}, {44, 177, 126},
    {45, 178, 125}, {46, 179, 124}, {47, 180, 124}, {49, 181, 123},
    {50, 182, 122}, {52, 182, 121}, {53, 183, 121}, {55, 184, 120},
    {56, 185, 119}, {58, 186, 118}, {59, 187, 117}, {61, 188, 116},
    {63, 188, 115}, {64, 189, 114}, {66, 190, 113}, {68, 191, 112},
    {70, 192, 111}, {72, 193, 110}, {74, 193, 109}, {76, 194, 108},
    {78, 195, 107}, {80, 196, 106}, {82, 197, 105}, {84, 197, 104},
    {86, 198, 103}, {88, 199, 101}, {90, 200, 100}, {92, 200, 99},
    {94, 201, 98}, {96, 202, 96}, {99, 203, 95}, {101, 203, 94},
    {103, 204, 92}, {105, 205, 91}, {108, 205, 90}, {110, 206, 88},
    {112, 207, 87}, {115, 208, 86}, {117, 208, 84}, {119, 209, 83},
    {122, 209, 81}, {124, 210, 80}, {127, 211, 78}, {129, 211, 77},
    {132, 212, 75}, {134, 213, 73}, {137, 213, 72}, {139, 214, 70},
    {142, 214, 69}, {144, 215, 67}, {147, 215, 65}, {149, 216, 64},
    {152, 216, 62}, {155, 217, 60}, {157, 217, 59}, {160, 218, 57},
    {162, 218, 55}, {165, 219, 54}, {168, 219, 52}, {170, 220, 50},
    {173, 220, 48}, {176, 221, 47}, {178, 221, 45}, {181, 222, 43},
    {184, 222, 41}, {186, 222, 40}, {189, 223, 38}, {192, 223, 37},
    {194, 223, 35}, {197, 224, 33}, {200, 224, 32}, {202, 225, 31},
    {205, 225, 29}, {208, 225, 28}, {210, 226, 27}, {213, 226, 26},
    {216, 226, 25}, {218, 227, 25}, {221, 227, 24}, {223, 227, 24},
    {226, 228, 24}, {229, 228, 25}, {231, 228, 25}, {234, 229, 26},
    {236, 229, 27}, {239, 229, 28}, {241, 229, 29}, {244, 230, 30},
    {246, 230, 32}, {248, 230, 33}, {251, 231, 35}, {253, 231, 37},
};

} // namespace

// Linear in time, with t0 at x = 0 and t1 at x = width; for example t0 = 0, t1 = 2 and width 1000
// put t = 0.5 at x = 250.
double XOfTime(const SpectrogramFrame& frame, double t) { return (t - frame.t0) / (frame.t1 - frame.t0) * frame.width; }

double TimeOfX(const SpectrogramFrame& frame, double x) { return frame.t0 + x * (frame.t1 - frame.t0) / frame.width; }

// u is the fraction of the way from f0 to f1, taken on the logarithm of the ratio on the log
// scale, and is flipped so that f1 lands at y = 0; for example f0 = 20, f1 = 20000, log scale, f =
// 632.5 gives u ≈ 0.5 and y ≈ height / 2.
double YOfFrequency(const SpectrogramFrame& frame, double f)
{
    // Written as !(f > 0) so that a NaN frequency also yields NaN rather than reaching the
    // logarithm.
    if (frame.scale == FrequencyScale::Logarithmic && !(f > 0.0))
        return std::numeric_limits<double>::quiet_NaN();
    const double u = frame.scale == FrequencyScale::Logarithmic ? std::log(f / frame.f0) / std::log(frame.f1 / frame.f0)
                                                                : (f - frame.f0) / (frame.f1 - frame.f0);
    return (1.0 - u) * frame.height;
}

// Inverse of YOfFrequency: y = 0 gives f1 and y = height gives f0; a y outside the plot
// extrapolates beyond the range.
double FrequencyOfY(const SpectrogramFrame& frame, double y)
{
    const double u = 1.0 - y / frame.height;
    return frame.scale == FrequencyScale::Logarithmic ? frame.f0 * std::pow(frame.f1 / frame.f0, u)
                                                      : frame.f0 + u * (frame.f1 - frame.f0);
}

SpectrogramFrame WholeSpectrogramFrame(const SpectrogramLayout& layout, int width, int height, FrequencyScale scale,
                                       double lowHz)
{
    SpectrogramFrame frame;
    frame.t0 = 0.0;
    // The lower bound keeps t1 above t0 for a sound with no samples, so the time mappings never
    // divide by zero.
    frame.t1 = std::max(static_cast<double>(layout.nSamples) / layout.nRate, 1e-9);
    frame.f1 = layout.nRate / 2.0;
    // Capping f0 at half of f1 keeps f0 < f1 on the log scale for very low rates: rate 30 gives f1
    // = 15 and f0 = min(20, 7.5) = 7.5.
    frame.f0 = scale == FrequencyScale::Logarithmic ? std::min(lowHz, frame.f1 / 2.0) : 0.0;
    frame.scale = scale;
    frame.width = width;
    frame.height = height;
    return frame;
}

SpectrogramRaster::SpectrogramRaster(const SpectrogramLayout& layout_, const SpectrogramFrame& frame_)
    : layout(layout_), frame(frame_)
{
    const int W = frame.width, Hpx = frame.height;
    // NaN marks a cell that no block has reached yet; Add relies on it to take the first level
    // unchanged.
    cells.assign(static_cast<size_t>(W) * static_cast<size_t>(Hpx), std::numeric_limits<float>::quiet_NaN());

    // Frame m lies at time ((m + 1) H - L / 2) / rate: the frames of a column are those whose time
    // falls in it.
    const StftGeometry& g = layout.geometry;
    const double rate = layout.nRate;
    // Solves the time formula above for m, giving a fractional frame index: rate 48000, L = 2048,
    // H = 512 and t = 0.1 s give (4800 + 1024) / 512 − 1 = 10.375.
    auto frameAt = [&](double t) { return (t * rate + g.L * 0.5) / g.H - 1.0; };
    const int64_t lastFrame = layout.nFrames - 1;
    columnFirst.resize(static_cast<size_t>(W));
    columnLast.resize(static_cast<size_t>(W));
    const double dt = (frame.t1 - frame.t0) / W;
    for (int x = 0; x < W; ++x) {
        // a is the first frame at or after the column's left edge; the ceil of the right edge
        // minus one excludes a frame lying exactly on that edge, which the next column's a then
        // takes, so neighbouring columns never share a frame.
        int64_t a = static_cast<int64_t>(std::ceil(frameAt(frame.t0 + x * dt)));
        int64_t b = static_cast<int64_t>(std::ceil(frameAt(frame.t0 + (x + 1) * dt))) - 1;
        a = std::clamp<int64_t>(a, 0, lastFrame);
        b = std::clamp<int64_t>(b, 0, lastFrame);
        // A column narrower than a hop holds no frame time, so b < a: for edges at 10.2 and 10.9
        // it takes the frame nearest its middle, llround(10.55) = 11, so no column stays empty.
        if (b < a)
            a = b = std::clamp<int64_t>(std::llround(frameAt(frame.t0 + (x + 0.5) * dt)), 0, lastFrame);
        columnFirst[static_cast<size_t>(x)] = a;
        columnLast[static_cast<size_t>(x)] = b;
    }

    // Bin k of an M-point transform centres at k · rate / M Hz, so bins run 0 .. M/2 and binsPerHz
    // = M / rate; for example M = 2048 at 48000 Hz puts 1000 Hz at bin 42.67.
    const int lastBin = g.M / 2;
    const double binsPerHz = g.M / rate;
    rowFirst.resize(static_cast<size_t>(Hpx));
    rowLast.resize(static_cast<size_t>(Hpx));
    for (int y = 0; y < Hpx; ++y) {
        // Row y spans the frequencies between its lower and upper edges.
        const double low = FrequencyOfY(frame, y + 1.0), high = FrequencyOfY(frame, y);
        // The bins whose centres lie in [low, high); the top row keeps the highest bin too.
        int a = static_cast<int>(std::ceil(low * binsPerHz));
        // Below the top, ceil(high) − 1 leaves a bin exactly on the upper edge to the row above;
        // the top row uses floor instead so the bin at f1 itself (the highest bin when f1 is half
        // the rate) still has a row.
        int b = y == 0 ? static_cast<int>(std::floor(high * binsPerHz)) : static_cast<int>(std::ceil(high * binsPerHz)) - 1;
        a = std::clamp(a, 0, lastBin);
        b = std::clamp(b, 0, lastBin);
        // Rows narrower than one bin, common at the bottom of a log scale, take the bin nearest
        // their middle frequency.
        if (b < a)
            a = b = std::clamp(static_cast<int>(std::lround(RowFrequency(y) * binsPerHz)), 0, lastBin);
        rowFirst[static_cast<size_t>(y)] = a;
        rowLast[static_cast<size_t>(y)] = b;
    }
}

// Each column's frame range is intersected with the block's; the matching frames are maxed bin by
// bin into column, then over each row's bins, and only then converted to dB, so each cell costs
// one LevelDb call per block.
void SpectrogramRaster::Add(const SpectrogramBlock& block)
{
    const int64_t blockEnd = block.firstFrame + block.nFrames - 1;
    const size_t W = static_cast<size_t>(frame.width);
    const size_t bins = static_cast<size_t>(block.bins);
    // column is reused across calls; every rowLast indexes it, so block.bins must be at least M/2
    // + 1.
    column.resize(bins);
    for (int x = 0; x < frame.width; ++x) {
        const int64_t a = std::max(columnFirst[static_cast<size_t>(x)], block.firstFrame);
        const int64_t b = std::min(columnLast[static_cast<size_t>(x)], blockEnd);
        if (a > b)
            continue;
        // The loudest of the column's frames in this block, bin by bin, then of its rows' bins.
        const float* power = block.power + static_cast<size_t>(a - block.firstFrame) * bins;
        std::copy_n(power, bins, column.begin());
        for (int64_t m = a + 1; m <= b; ++m) {
            power += bins;
            for (size_t k = 0; k < bins; ++k)
                column[k] = std::max(column[k], power[k]);
        }
        for (int y = 0; y < frame.height; ++y) {
            float loudest = column[static_cast<size_t>(rowFirst[static_cast<size_t>(y)])];
            for (int k = rowFirst[static_cast<size_t>(y)] + 1; k <= rowLast[static_cast<size_t>(y)]; ++k)
                loudest = std::max(loudest, column[static_cast<size_t>(k)]);
            float& cell = cells[static_cast<size_t>(y) * W + static_cast<size_t>(x)];
            const float level = LevelDb(loudest);
            // Keeping the larger level lets a column whose frames span two blocks end with the
            // loudest of both, whatever order the blocks arrive in.
            cell = std::isnan(cell) ? level : std::max(cell, level);
            maximum = std::max(maximum, level);
        }
    }
}

Rgb ViridisColour(double t)
{
    // The NaN test comes first because clamp passes NaN through and lround of NaN has no defined
    // result; otherwise t = 0.5 gives lround(127.5) = index 128.
    const int i = std::isnan(t) ? 0 : static_cast<int>(std::lround(std::clamp(t, 0.0, 1.0) * 255.0));
    return Rgb{kViridis[i][0], kViridis[i][1], kViridis[i][2]};
}

void PaintSpectrogram(const SpectrogramRaster& raster, float floorDb, float spanDb, uint32_t* pixels, int stride,
                      uint32_t background)
{
    const SpectrogramFrame& frame = raster.Frame();
    // A span that is not positive gives scale 0, so every computed cell paints in the floor's
    // colour instead of dividing by zero.
    const double scale = spanDb > 0.0f ? 1.0 / spanDb : 0.0;
    for (int y = 0; y < frame.height; ++y) {
        // stride may exceed width, so the plot can be painted into part of a larger buffer.
        uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
        for (int x = 0; x < frame.width; ++x) {
            const float level = raster.Level(x, y);
            if (std::isnan(level)) {
                row[x] = background;
                continue;
            }
            const Rgb c = ViridisColour((level - floorDb) * scale);
            // Alpha is forced to 0xFF, packing the colour as 0xFFRRGGBB.
            row[x] = 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | uint32_t{c.b};
        }
    }
}

// The test also sends a NaN maximum to the silent case; otherwise a maximum of −3.4 dB with a 90
// dB span gives floor(−93.4) = −94.
float AutoLevelFloor(float maximumDb, float spanDb)
{
    // Nothing above silence: the range below full scale, which silence lies under.
    if (!(maximumDb > kSilentLevelDb))
        return -spanDb;
    return std::floor(maximumDb - spanDb);
}

namespace {

// std::to_chars ignores the locale, so the separator is always '.'; for example 1.5 with one
// decimal gives "1.5", and a conversion that fails yields an empty label.
std::string TickNumber(double value, int decimals)
{
    // Numbers as C writes them, whatever the locale.
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return written.ec == std::errc{} ? std::string(text, written.ptr) : std::string();
}

} // namespace

std::vector<PictureTick> TimeTicks(const SpectrogramFrame& frame)
{
    int decimals = 0;
    std::vector<PictureTick> ticks;
    // Asks for one tick per 110 pixels, but at least two: width 1200 asks for 10.
    for (double t : RoundTicks(frame.t0, frame.t1, std::max(2, frame.width / 110), decimals))
        ticks.push_back(PictureTick{t, XOfTime(frame, t), TickNumber(t, decimals)});
    return ticks;
}

std::vector<PictureTick> FrequencyTicks(const SpectrogramFrame& frame)
{
    std::vector<double> values;
    int decimals = 0;
    if (frame.scale == FrequencyScale::Logarithmic) {
        // Starts at the power of ten at or below f0 and keeps the 1, 2 and 5 multiples within [f0,
        // f1]; f0 = 20 and f1 = 24000 give 20, 50, 100 … 20000, all whole numbers, which matches
        // decimals staying 0.
        for (double decade = std::pow(10.0, std::floor(std::log10(frame.f0))); decade <= frame.f1; decade *= 10)
            for (double m : {1.0, 2.0, 5.0})
                if (decade * m >= frame.f0 && decade * m <= frame.f1)
                    values.push_back(decade * m);
    } else {
        // One tick per 50 pixels, at least two: height 500 asks for 10.
        values = RoundTicks(frame.f0, frame.f1, std::max(2, frame.height / 50), decimals);
    }
    std::vector<PictureTick> ticks;
    for (double f : values)
        ticks.push_back(PictureTick{f, YOfFrequency(frame, f), TickNumber(f, decimals)});
    return ticks;
}

std::vector<PictureTick> LevelTicks(float floorDb, float spanDb, int barHeight)
{
    int decimals = 0;
    std::vector<PictureTick> ticks;
    for (double level : RoundTicks(floorDb, floorDb + spanDb, std::max(2, barHeight / 60), decimals))
        ticks.push_back(PictureTick{level, (1.0 - (level - floorDb) / spanDb) * barHeight, TickNumber(level, decimals)});
    return ticks;
}

namespace {

// Margins around the plot: the frequency axis at the left, the time axis below, the colour bar and its
// scale at the right.
constexpr int kLeft = 80, kTop = 20, kRight = 110, kBottom = 56;
constexpr int kBarGap = 20, kBarWidth = 20;

} // namespace

// Each header line pushes the plot and bar down by kLineHeight; a 1200 × 500 plot with two header
// lines gets top 56 and a 1390 × 612 picture.
SpectrogramPictureLayout LayoutAroundPlot(int plotWidth, int plotHeight, int headerLines)
{
    SpectrogramPictureLayout layout;
    // A negative count of header lines is taken as none.
    layout.headerLines = std::max(headerLines, 0);
    const int top = kTop + layout.headerLines * SpectrogramPictureLayout::kLineHeight;
    layout.plot = PictureBox{kLeft, top, plotWidth, plotHeight};
    layout.bar = PictureBox{kLeft + plotWidth + kBarGap, top, kBarWidth, plotHeight};
    layout.width = plotWidth + kLeft + kRight;
    layout.height = plotHeight + top + kBottom;
    return layout;
}

// Subtracts the same margins that LayoutAroundPlot adds, so 1390 × 612 with two lines gives back
// the 1200 × 500 plot.
std::optional<SpectrogramPictureLayout> LayoutInPicture(int width, int height, int headerLines)
{
    const int top = kTop + std::max(headerLines, 0) * SpectrogramPictureLayout::kLineHeight;
    const int plotWidth = width - kLeft - kRight, plotHeight = height - top - kBottom;
    if (plotWidth < 1 || plotHeight < 1)
        return std::nullopt;
    return LayoutAroundPlot(plotWidth, plotHeight, headerLines);
}
