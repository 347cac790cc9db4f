// Line plots of a few labelled series, drawn with cairo into SVG and PNG files of the same picture:
// a frame with ticks and their values, axis labels, a title, one coloured line with round markers
// per series, and a legend. The horizontal axis may be logarithmic. Used for the curves of an
// experiment (trevask-cli sweep) that people look at and put into documents.
#pragma once

#include <string>
#include <vector>

struct PlotSeries {
    std::string label;
    std::vector<double> x, y; // of equal length; on a logarithmic axis every x must be above 0
};

struct LinePlot {
    std::string title, xLabel, yLabel;
    bool bLogX = false;
    std::vector<double> xTicks; // where the horizontal axis is marked (every x of the series when empty)
    double yMin = 0.0, yMax = 1.0; // the vertical range (values outside it are drawn outside the frame)
    double yStep = 0.1;            // between the vertical ticks, from yMin
    std::vector<PlotSeries> series;
};

// The picture's size and its plotting area, in points (SVG) or pixels (PNG).
struct PlotLayout {
    double width = 760, height = 480;
    double left = 72, right = 220, top = 44, bottom = 60; // margins around the plotting area
};

struct PlotPoint {
    double x = 0, y = 0;
};

// Where the data point (x, y) is drawn: the plotting area spans the x range of the ticks and series
// (with a twentieth of it spare on each side) and yMin .. yMax.
PlotPoint PlotPosition(const LinePlot& plot, const PlotLayout& layout, double x, double y);

// The colour of series i, as 0..255 red, green, blue.
struct PlotColour {
    int r = 0, g = 0, b = 0;
};
PlotColour SeriesColour(size_t i);

// Write the picture to path; false when cairo could not write it.
bool WritePlotSvg(const LinePlot& plot, const PlotLayout& layout, const std::string& path);
bool WritePlotPng(const LinePlot& plot, const PlotLayout& layout, const std::string& path);
