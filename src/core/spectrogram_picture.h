// A spectrogram reduced to a picture: the part of it to show (a time range, a frequency range on a
// linear or logarithmic scale) at a size in pixels, filled in as the blocks of the analysis arrive,
// and painted with the viridis colour map.
//
// Each cell of the picture holds the largest level of the frames and bins it covers, so that a
// narrow ridge or a short click never falls between two pixels; a cell that covers no frame (or no
// bin) takes the nearest one's. The picture's memory is that of its cells, whatever the sound's
// length.
//
// The same value also lays the picture out: where the plot, its axes, their ticks and labels and the
// colour bar stand inside a picture of a given size, and how pixels map to times and frequencies.
// trevask-cli's PNG (plot/spectrogram_png.h) and the time-frequency window both draw from it, so a
// cell stands at the same place in either.
//
// Viridis (van der Walt and Smith, 2015; public domain) rises steadily in lightness from dark blue to
// yellow, so that equal steps in dB look like equal steps, it reads in grey and to viewers with the
// common colour-vision deficiencies, and it has no bright band that would show a level that is not
// there, as rainbow maps do.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/spectrogram.h"

enum class FrequencyScale { Linear, Logarithmic };

struct SpectrogramFrame {
    double t0 = 0.0, t1 = 0.0; // seconds, t0 < t1
    double f0 = 0.0, f1 = 0.0; // Hz, f0 < f1 (f0 > 0 on the logarithmic scale)
    FrequencyScale scale = FrequencyScale::Linear;
    int width = 0, height = 0; // pixels, > 0

    // The whole mapping: a picture made for one frame shows another only when they are equal.
    bool operator==(const SpectrogramFrame&) const = default;
};

// The mapping between the plot's pixels and the plane, in plot coordinates: x from 0 at the left
// edge of the plot to width at its right edge, y from 0 at the top edge (f1) to height at the bottom
// (f0); continuous, so that the middle of column x is x + 0.5. Frequencies on the logarithmic scale
// that are not above 0 have no place (NaN).
double XOfTime(const SpectrogramFrame& frame, double t);
double TimeOfX(const SpectrogramFrame& frame, double x);
double YOfFrequency(const SpectrogramFrame& frame, double f);
double FrequencyOfY(const SpectrogramFrame& frame, double y);

// The plot's size in pixels when none is asked for (trevask-cli's --width and --height).
inline constexpr int kDefaultPicturePlotWidth = 1200, kDefaultPicturePlotHeight = 500;

// The whole sound, 0 Hz (or lowHz on the logarithmic scale) to half the rate.
SpectrogramFrame WholeSpectrogramFrame(const SpectrogramLayout& layout, int width, int height,
                                       FrequencyScale scale = FrequencyScale::Linear, double lowHz = 20.0);

class SpectrogramRaster {
public:
    SpectrogramRaster(const SpectrogramLayout& layout, const SpectrogramFrame& frame);

    // Takes the frames of a block that fall in the picture.
    void Add(const SpectrogramBlock& block);

    // The level of column x (0 at t0), row y (0 at the top, f1), in dB; NaN while none of its frames
    // has arrived.
    float Level(int x, int y) const { return cells[static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)]; }
    // The largest level shown so far (kSilentLevelDb when none).
    float Maximum() const { return maximum; }

    const SpectrogramFrame& Frame() const { return frame; }
    // The frames the picture shows: all that need computing for it.
    SpectrogramRange FramesShown() const
    {
        return SpectrogramRange{columnFirst.front(), columnLast.back() - columnFirst.front() + 1};
    }
    // The frequency at the middle of row y, and the time at the middle of column x.
    double RowFrequency(int y) const { return FrequencyOfY(frame, y + 0.5); }
    double ColumnTime(int x) const { return TimeOfX(frame, x + 0.5); }

private:
    SpectrogramLayout layout;
    SpectrogramFrame frame;
    std::vector<int64_t> columnFirst, columnLast; // frames of each column
    std::vector<int> rowFirst, rowLast;           // bins of each row
    std::vector<float> cells;  // levels in dB (one logarithm per cell and block); NaN while not computed
    std::vector<float> column; // the loudest of one column's frames, bin by bin
    float maximum = kSilentLevelDb;
};

struct Rgb {
    uint8_t r, g, b;
};
// The viridis colour at t in [0, 1] (clamped): 256 steps.
Rgb ViridisColour(double t);

// The level at the bottom of the colour bar when the user gives none: spanDb below the largest level
// shown, rounded down to a whole dB. A picture with nothing above silence (digital zero everywhere)
// takes the span below full scale (0 dB), so that it paints in the floor's colour.
float AutoLevelFloor(float maximumDb, float spanDb);

// A tick of an axis of the picture: its value, where it stands along the axis (plot coordinates: x
// for time, y for frequency; y from the top of the bar for levels) and its number ('.' as separator).
struct PictureTick {
    double value = 0.0;
    double position = 0.0;
    std::string number;
};
// Time: round steps, about one per 110 pixels (at least two).
std::vector<PictureTick> TimeTicks(const SpectrogramFrame& frame);
// Frequency: round steps about one per 50 pixels on a linear axis; 1, 2 and 5 of each decade on a
// logarithmic one.
std::vector<PictureTick> FrequencyTicks(const SpectrogramFrame& frame);
// The colour bar (barHeight pixels high, floor at the bottom): round steps, about one per 60 pixels.
std::vector<PictureTick> LevelTicks(float floorDb, float spanDb, int barHeight);

// Where everything stands in a picture, in pixels from its top left corner.
struct PictureBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PictureBox&) const = default;
};
struct SpectrogramPictureLayout {
    int width = 0, height = 0; // the whole picture
    PictureBox plot;           // the cells of the frame, one pixel each
    PictureBox bar;            // the colour bar, floor at the bottom
    int headerLines = 0;       // lines of text above the plot (title, settings)
    static constexpr int kLineHeight = 18;
    static constexpr int kTickLength = 5;
    // Anchors of the texts: the top of the first header line; the top of the time labels and the
    // bottom of the time axis's title; the right end of the frequency labels and the middle of the
    // frequency axis's title (written upwards); the left end of the level labels and the middle of
    // the level axis's title (written upwards).
    int HeaderTop(int line) const { return 6 + line * kLineHeight; }
    int TimeLabelsTop() const { return plot.y + plot.height + 8; }
    int TimeTitleBottom() const { return height - 6; }
    int FrequencyLabelsRight() const { return plot.x - 8; }
    int FrequencyTitleX() const { return 14; }
    int LevelLabelsLeft() const { return bar.x + bar.width + 8; }
    int LevelTitleX() const { return width - 10; }
    bool operator==(const SpectrogramPictureLayout&) const = default;
};
// The picture around a plot of plotWidth x plotHeight pixels (trevask-cli's --width and --height).
SpectrogramPictureLayout LayoutAroundPlot(int plotWidth, int plotHeight, int headerLines = 0);
// The picture of width x height pixels and its plot; nothing when the plot would be empty.
std::optional<SpectrogramPictureLayout> LayoutInPicture(int width, int height, int headerLines = 0);

// Paints the raster as 0xFFRRGGBB pixels (rows of stride pixels): levels from floorDb (darkest) to
// floorDb + spanDb (brightest), clamped; cells not yet computed in background.
void PaintSpectrogram(const SpectrogramRaster& raster, float floorDb, float spanDb, uint32_t* pixels, int stride,
                      uint32_t background = 0xFF000000u);
