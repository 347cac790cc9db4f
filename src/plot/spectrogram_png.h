// The time-frequency picture as a PNG file: the plot of a raster with its time and frequency axes
// and its colour bar, laid out by core/spectrogram_picture.h, drawn with cairo. trevask-cli writes
// its pictures with it, and the time-frequency window its "Save PNG" files, so both are the same
// picture for the same raster and levels.
#pragma once

#include <string>

#include "core/spectrogram_picture.h"

struct SpectrogramPngText {
    // Lines above the plot (none when empty), also written into the file's metadata as its Title
    // and Description (UTF-8 iTXt chunks).
    std::string title;
    std::string settings;
    // The decimal separator of the numbers of the axes (the program's language).
    char decimalSeparator = '.';
};

// The PNG's bytes: the raster's frame at one pixel per cell, levels from floorDb (the colour bar's
// bottom) over spanDb, inside LayoutAroundPlot(frame's width and height, lines of text).
std::string SpectrogramPng(const SpectrogramRaster& raster, float floorDb, float spanDb,
                           const SpectrogramPngText& text = {});
