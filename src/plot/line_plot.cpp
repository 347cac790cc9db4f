/*
 * Draws a LinePlot with cairo onto an SVG or a PNG surface. Draw paints the white background, the
 * grid with tick values, the frame, the labels and title, then each series as a line with markers
 * and a legend row. PlotPosition maps data to surface coordinates and calls RangeOf again on each
 * call, so the horizontal range always follows the current ticks and series. Both writers end in
 * Finish, which checks the surface, runs the drawing or writing step, finishes the surface and
 * destroys it on every path.
 */
#include "plot/line_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include <cairo-svg.h>
#include <cairo.h>

namespace {

// The horizontal data range drawn: that of the ticks and every series, with 5 % spare each side
// (in log space on a logarithmic axis).
struct XRange {
    // Returned unchanged when no tick or series gives a finite axis value.
    double lo = 0, hi = 1;
};

double AxisValue(const LinePlot& plot, double x) { return plot.bLogX ? std::log10(x) : x; }

XRange RangeOf(const LinePlot& plot)
{
    // Starting at +inf and -inf lets the first finite value set both ends.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    // On a logarithmic axis log10 gives -inf for 0 and NaN below 0, so isfinite leaves such values
    // out of the range.
    const auto take = [&](double x) {
        const double v = AxisValue(plot, x);
        if (std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    };
    for (const double x : plot.xTicks)
        take(x);
    for (const PlotSeries& s : plot.series)
        for (const double x : s.x)
            take(x);
    // Still true after no value was taken (lo is +inf), so the default 0..1 is used.
    if (!(lo <= hi))
        return {};
    // A single value would give a zero width and a division by zero in PlotPosition; x = 10 alone
    // becomes 9.5..10.5.
    if (lo == hi) {
        lo -= 0.5;
        hi += 0.5;
    }
    // With values 0..100 the spare is 5, giving -5..105.
    const double spare = (hi - lo) / 20;
    return {lo - spare, hi + spare};
}

std::string NumberText(double v)
{
    char text[32];
    // Rounding residue prints as 0: yMin -0.3 plus 3 steps of 0.1 is about 5.55e-17, which %g
    // would show as "5.55112e-17".
    std::snprintf(text, sizeof text, "%g", std::abs(v) < 1e-12 ? 0.0 : v);
    return text;
}

void SetColour(cairo_t* cr, PlotColour c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

// text with its anchor at (x, y): ax 0 left, 0.5 centre, 1 right; ay likewise from the top.
void TextAt(cairo_t* cr, const std::string& text, double x, double y, double ax, double ay)
{
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // Subtracting the bearings puts the ink box, not the baseline origin, at the anchor; ax 0.5
    // centres the text horizontally on x.
    cairo_move_to(cr, x - e.x_bearing - ax * e.width, y - e.y_bearing - ay * e.height);
    cairo_show_text(cr, text.c_str());
}

void Draw(cairo_t* cr, const LinePlot& plot, const PlotLayout& layout)
{
    // Cairo's y grows downward, so y0 is the frame's bottom edge and y1 its top.
    const double x0 = layout.left, x1 = layout.width - layout.right;
    const double y0 = layout.height - layout.bottom, y1 = layout.top;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

    // Grid and ticks.
    cairo_set_font_size(cr, 11);
    cairo_set_line_width(cr, 1);
    // A copy, sorted and deduplicated, so that an x shared by several series gets one grid line
    // and one label.
    std::vector<double> xTicks = plot.xTicks;
    if (xTicks.empty())
        for (const PlotSeries& s : plot.series)
            xTicks.insert(xTicks.end(), s.x.begin(), s.x.end());
    std::sort(xTicks.begin(), xTicks.end());
    xTicks.erase(std::unique(xTicks.begin(), xTicks.end()), xTicks.end());
    for (const double x : xTicks) {
        // Only the horizontal coordinate is used; the y passed is irrelevant.
        const double px = PlotPosition(plot, layout, x, plot.yMin).x;
        cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
        cairo_move_to(cr, px, y0);
        cairo_line_to(cr, px, y1);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        TextAt(cr, NumberText(x), px, y0 + 6, 0.5, 0);
    }
    // The 1e-9 keeps an inexact quotient from losing a tick: yMax 0.3, yStep 0.1 gives
    // 2.9999999999999996, which floors to 3 only with it, drawing ticks at 0, 0.1, 0.2 and 0.3. A
    // step of 0 or less draws one tick, at yMin.
    const int nYTicks = plot.yStep > 0 ? static_cast<int>(std::floor((plot.yMax - plot.yMin) / plot.yStep + 1e-9)) : 0;
    for (int i = 0; i <= nYTicks; ++i) {
        const double y = plot.yMin + i * plot.yStep;
        const double py = PlotPosition(plot, layout, 0, y).y;
        cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
        cairo_move_to(cr, x0, py);
        cairo_line_to(cr, x1, py);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        TextAt(cr, NumberText(y), x0 - 6, py, 1, 0.5);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    // Stroked after the grid, so the frame lies over the ends of the grid lines.
    cairo_rectangle(cr, x0, y1, x1 - x0, y0 - y1);
    cairo_stroke(cr);

    // Labels and title.
    cairo_set_font_size(cr, 13);
    TextAt(cr, plot.xLabel, (x0 + x1) / 2, layout.height - 22, 0.5, 0.5);
    // The rotation is saved and restored so that the y label reads upward while the title and
    // series are drawn unrotated.
    cairo_save(cr);
    cairo_translate(cr, 20, (y0 + y1) / 2);
    cairo_rotate(cr, -M_PI / 2);
    TextAt(cr, plot.yLabel, 0, 0, 0.5, 0.5);
    cairo_restore(cr);
    cairo_set_font_size(cr, 14);
    TextAt(cr, plot.title, (x0 + x1) / 2, layout.top / 2, 0.5, 0.5);

    // The series: a line through the points, a round marker on each; the legend beside the frame.
    cairo_set_font_size(cr, 12);
    for (size_t i = 0; i < plot.series.size(); ++i) {
        const PlotSeries& s = plot.series[i];
        SetColour(cr, SeriesColour(i));
        cairo_set_line_width(cr, 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // Only the pairs present in both vectors are drawn; an empty series strokes nothing.
        const size_t n = std::min(s.x.size(), s.y.size());
        for (size_t k = 0; k < n; ++k) {
            const PlotPoint p = PlotPosition(plot, layout, s.x[k], s.y[k]);
            if (k == 0)
                cairo_move_to(cr, p.x, p.y);
            else
                cairo_line_to(cr, p.x, p.y);
        }
        cairo_stroke(cr);
        for (size_t k = 0; k < n; ++k) {
            const PlotPoint p = PlotPosition(plot, layout, s.x[k], s.y[k]);
            cairo_new_sub_path(cr);
            cairo_arc(cr, p.x, p.y, 3.5, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        // Legend rows sit 22 apart in the right margin, from 12 below the frame's top: sample line
        // from x1+16 to x1+44, marker at its middle, label from x1+52; series 2 lies at y1+56.
        const double ly = y1 + 12 + 22.0 * static_cast<double>(i);
        cairo_move_to(cr, x1 + 16, ly);
        cairo_line_to(cr, x1 + 44, ly);
        cairo_stroke(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, x1 + 30, ly, 3.5, 0, 2 * M_PI);
        cairo_fill(cr);
        // The label is black; the next series sets its own colour again.
        cairo_set_source_rgb(cr, 0, 0, 0);
        TextAt(cr, s.label, x1 + 52, ly, 0, 0.5);
    }
}

// The write step is skipped when the surface failed already. SVG output is written out when the
// surface is finished, so the status is checked again afterwards. The surface is destroyed
// whatever the outcome.
bool Finish(cairo_surface_t* surface, const std::function<bool(cairo_surface_t*)>& write)
{
    bool bOk = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    if (bOk && write)
        bOk = write(surface);
    cairo_surface_finish(surface);
    bOk = bOk && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return bOk;
}

bool Render(cairo_surface_t* surface, const LinePlot& plot, const PlotLayout& layout)
{
    cairo_t* cr = cairo_create(surface);
    Draw(cr, plot, layout);
    // Drawing errors latch in the context, so one check after Draw covers every call.
    const bool bOk = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    return bOk;
}

} // namespace

PlotPoint PlotPosition(const LinePlot& plot, const PlotLayout& layout, double x, double y)
{
    const XRange r = RangeOf(plot);
    const double x0 = layout.left, x1 = layout.width - layout.right;
    const double y0 = layout.height - layout.bottom, y1 = layout.top;
    // With the default layout (x0 72, x1 540) and range -5..105, x = 50 gives fx = 55/110 = 0.5
    // and a position of 306.
    const double fx = (AxisValue(plot, x) - r.lo) / (r.hi - r.lo);
    // When yMax is not above yMin every point is placed at the vertical middle.
    const double fy = plot.yMax > plot.yMin ? (y - plot.yMin) / (plot.yMax - plot.yMin) : 0.5;
    return {x0 + fx * (x1 - x0), y0 - fy * (y0 - y1)};
}

PlotColour SeriesColour(size_t i)
{
    // Distinguishable on screen and in print, and by most colour-blind readers (Okabe and Ito).
    static const PlotColour kColours[] = {{0, 114, 178}, {213, 94, 0},  {0, 158, 115}, {204, 121, 167},
                                          {86, 180, 233}, {230, 159, 0}, {0, 0, 0},     {240, 228, 66}};
    // The colours repeat after eight series: series 9 gets the second colour.
    return kColours[i % std::size(kColours)];
}

bool WritePlotSvg(const LinePlot& plot, const PlotLayout& layout, const std::string& path)
{
    cairo_surface_t* surface = cairo_svg_surface_create(path.c_str(), layout.width, layout.height);
    // A failed creation still returns a surface object, which has to be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    return Finish(surface, [&](cairo_surface_t* s) { return Render(s, plot, layout); });
}

bool WritePlotPng(const LinePlot& plot, const PlotLayout& layout, const std::string& path)
{
    // Width and height round to whole pixels, so 760.4 becomes 760.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(std::lround(layout.width)),
                                                          static_cast<int>(std::lround(layout.height)));
    return Finish(surface, [&](cairo_surface_t* s) {
        // The && means the PNG is written only after the drawing succeeded.
        return Render(s, plot, layout) && cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    });
}
