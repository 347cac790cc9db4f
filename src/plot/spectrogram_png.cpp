/*
 * Builds a PNG file in memory from a spectrogram raster. LayoutAroundPlot sizes the picture; the
 * raster and the colour bar are written straight into the cairo image buffer, then cairo draws
 * frames, header lines, ticks, numbers and axis titles over them. The surface is encoded into a
 * string, and the title and settings are then inserted as iTXt chunks right after the IHDR chunk.
 * The direct pixel writes must stay between the flush and the mark_dirty calls so that cairo and
 * the buffer agree.
 */
#include "plot/spectrogram_png.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>
#include <zlib.h>

#include "core/messages.h"

namespace {

// The opaque pixel word of cairo's RGB24 format; red 255, green 0, blue 0 gives 0xFFFF0000.
uint32_t Argb(Rgb c) { return 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | uint32_t{c.b}; }

// Most significant byte first, as PNG stores lengths and CRCs; 26 becomes 00 00 00 1A.
void AppendBigEndian(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// An iTXt chunk (uncompressed UTF-8 text under an English keyword).
std::string TextChunk(const std::string& keyword, const std::string& text)
{
    // The chunk type heads the body because PNG's CRC covers the type and data but not the length;
    // the length field therefore takes 4 off. "Title" with text "ab" gives 12 data bytes and a
    // 16-byte body.
    std::string body = "iTXt" + keyword;
    // Ends the keyword.
    body.push_back('\0');
    body.push_back('\0'); // not compressed
    body.push_back('\0'); // method
    body.push_back('\0'); // no language tag
    body.push_back('\0'); // no translated keyword
    body += text;
    std::string chunk;
    AppendBigEndian(chunk, static_cast<uint32_t>(body.size() - 4));
    chunk += body;
    AppendBigEndian(chunk, static_cast<uint32_t>(
                               crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    return chunk;
}

std::string WithSeparator(std::string number, char separator)
{
    // Every point is replaced: "0.5" with ',' gives "0,5".
    std::replace(number.begin(), number.end(), '.', separator);
    return number;
}

} // namespace

std::string SpectrogramPng(const SpectrogramRaster& raster, float floorDb, float spanDb, const SpectrogramPngText& words)
{
    const SpectrogramFrame& frame = raster.Frame();
    const SpectrogramPictureLayout layout = LayoutAroundPlot(
        frame.width, frame.height, (words.title.empty() ? 0 : 1) + (words.settings.empty() ? 0 : 1));
    const int left = layout.plot.x, top = layout.plot.y;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, layout.width, layout.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);

    // The plot's pixels, and the colour bar's, floor at the bottom.
    cairo_surface_flush(surface);
    // The stride is in bytes; RGB24 uses 4 bytes per pixel, so this is pixels per row.
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    uint32_t* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    // Points at the plot's top-left pixel; the painter writes frame.width by frame.height pixels
    // inside rows this wide.
    PaintSpectrogram(raster, floorDb, spanDb, pixels + static_cast<size_t>(top) * static_cast<size_t>(stride) + left, stride);
    const PictureBox& bar = layout.bar;
    for (int y = 0; y < bar.height; ++y)
        std::fill_n(pixels + static_cast<size_t>(bar.y + y) * static_cast<size_t>(stride) + bar.x, bar.width,
                    Argb(ViridisColour(1.0 - (y + 0.5) / bar.height)));
    // Tells cairo the buffer changed behind its back, before it draws over it.
    cairo_surface_mark_dirty(surface);

    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.0);
    // Half-pixel offsets put the 1-wide lines on pixel centres, one pixel outside the plot and
    // bar, so no data pixel is covered.
    cairo_rectangle(cr, left - 0.5, top - 0.5, frame.width + 1, frame.height + 1);
    cairo_rectangle(cr, bar.x - 0.5, bar.y - 0.5, bar.width + 1, bar.height + 1);
    cairo_stroke(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    auto text = [&](const std::string& s, double x, double y, double alignX, double alignY) {
        cairo_text_extents_t e;
        cairo_text_extents(cr, s.c_str(), &e);
        // alignX and alignY are fractions of the ink box placed at (x, y), as in the line plots.
        cairo_move_to(cr, x - e.x_bearing - alignX * e.width, y - e.y_bearing - alignY * e.height);
        cairo_show_text(cr, s.c_str());
    };
    auto line = [&](double x0, double y0, double x1, double y1) {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_stroke(cr);
    };
    auto number = [&](const std::string& s) { return WithSeparator(s, words.decimalSeparator); };

    // Counts only the lines drawn, so settings alone moves up to the first header line.
    int line_ = 0;
    for (const std::string* header : {&words.title, &words.settings})
        if (!header->empty())
            text(*header, left, layout.HeaderTop(line_++), 0.0, 0.0);

    const int tick = SpectrogramPictureLayout::kTickLength;
    for (const PictureTick& t : TimeTicks(frame)) {
        const double x = left + t.position;
        // Ticks extend downward by kTickLength from just below the plot's bottom edge.
        line(x, top + frame.height + 0.5, x, top + frame.height + tick + 0.5);
        text(number(t.number), x, layout.TimeLabelsTop(), 0.5, 0.0);
    }
    // Aligned by its bottom (alignY 1.0) to the line the layout gives.
    text(Text(Msg::PlotTime), left + frame.width / 2.0, layout.TimeTitleBottom(), 0.5, 1.0);

    for (const PictureTick& f : FrequencyTicks(frame)) {
        const double y = top + f.position;
        line(left - tick - 0.5, y, left - 0.5, y);
        // Right-aligned to a common edge and vertically centred on the tick.
        text(number(f.number), layout.FrequencyLabelsRight(), y, 1.0, 0.5);
    }
    cairo_save(cr);
    cairo_translate(cr, layout.FrequencyTitleX(), top + frame.height / 2.0);
    cairo_rotate(cr, -M_PI / 2);
    text(Text(Msg::PlotFrequency), 0, 0, 0.5, 0.5);
    cairo_restore(cr);

    // The level ticks use the bar's own height, so their positions start from bar.y.
    for (const PictureTick& level : LevelTicks(floorDb, spanDb, bar.height)) {
        const double y = bar.y + level.position;
        line(bar.x + bar.width + 0.5, y, bar.x + bar.width + tick + 0.5, y);
        text(number(level.number), layout.LevelLabelsLeft(), y, 0.0, 0.5);
    }
    cairo_save(cr);
    cairo_translate(cr, layout.LevelTitleX(), top + frame.height / 2.0);
    cairo_rotate(cr, -M_PI / 2);
    text(Text(Msg::PlotLevel), 0, 0, 0.5, 0.5);
    cairo_restore(cr);

    std::string png;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            // Appends each encoded block to the string passed as the closure.
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);

    // The words also as metadata, after the header chunk (8 bytes of signature, 25 of IHDR).
    std::string chunks;
    if (!words.title.empty())
        chunks += TextChunk("Title", words.title);
    if (!words.settings.empty())
        chunks += TextChunk("Description", words.settings);
    // The 25 bytes of IHDR are 4 of length, 4 of type, 13 of data and 4 of CRC; PNG allows text
    // chunks anywhere after IHDR, and the size check leaves output shorter than that untouched.
    if (!chunks.empty() && png.size() > 33)
        png.insert(33, chunks);
    return png;
}
