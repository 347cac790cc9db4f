// A spectrogram reduced to a picture: the part of it to show (a time range, a frequency range on a
// linear or logarithmic scale) at a size in pixels, filled in as the blocks of the analysis arrive,
// and painted with the viridis colour map.
//
// Each cell of the picture holds the largest level of the frames and bins it covers, so that a
// narrow ridge or a short click never falls between two pixels; a cell that covers no frame (or no
// bin) takes the nearest one's. The picture's memory is that of its cells, whatever the sound's
// length.
//
// Viridis (van der Walt and Smith, 2015; public domain) rises steadily in lightness from dark blue to
// yellow, so that equal steps in dB look like equal steps, it reads in grey and to viewers with the
// common colour-vision deficiencies, and it has no bright band that would show a level that is not
// there, as rainbow maps do.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "core/spectrogram.h"

enum class FrequencyScale { Linear, Logarithmic };

struct SpectrogramFrame {
    double t0 = 0.0, t1 = 0.0; // seconds, t0 < t1
    double f0 = 0.0, f1 = 0.0; // Hz, f0 < f1 (f0 > 0 on the logarithmic scale)
    FrequencyScale scale = FrequencyScale::Linear;
    int width = 0, height = 0; // pixels, > 0
};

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
    double RowFrequency(int y) const;
    double ColumnTime(int x) const;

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

// Paints the raster as 0xFFRRGGBB pixels (rows of stride pixels): levels from floorDb (darkest) to
// floorDb + spanDb (brightest), clamped; cells not yet computed in background.
void PaintSpectrogram(const SpectrogramRaster& raster, float floorDb, float spanDb, uint32_t* pixels, int stride,
                      uint32_t background = 0xFF000000u);
