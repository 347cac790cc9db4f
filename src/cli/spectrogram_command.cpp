#include "cli/spectrogram_command.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <cairo.h>
#include <unistd.h>

#include "cli/option_checks.h"
#include "cli/commands.h"
#include "cli/files.h"
#include "cli/jobs.h"
#include "cli/terminal_text.h"
#include "core/messages.h"
#include "core/spectrogram.h"
#include "core/spectrogram_matrix.h"
#include "core/spectrogram_picture.h"
#include "core/stft_recipe.h"
#include "sound/xwave.h"

namespace {

void Error(const std::string& text) { WriteMessage(text); }

enum class OutputKind { Png, Npy, Csv };

std::optional<OutputKind> KindOf(const std::string& path)
{
    if (const auto matrix = SpectrogramMatrixFormatOf(path))
        return *matrix == SpectrogramMatrixFormat::Npy ? OutputKind::Npy : OutputKind::Csv;
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".png")
        return OutputKind::Png;
    return std::nullopt;
}

std::string Number(double value, int decimals)
{
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(decimals);
    s << value;
    return s.str();
}

// Tick values for [low, high]: a step of 1, 2 or 5 times a power of ten giving about `count` ticks.
std::vector<double> Ticks(double low, double high, int count, int& decimals)
{
    const double raw = (high - low) / std::max(count, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (power * m >= raw) {
            step = power * m;
            break;
        }
    decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    std::vector<double> ticks;
    for (double t = std::ceil(low / step - 1e-9) * step; t <= high + step * 1e-9; t += step)
        ticks.push_back(std::abs(t) < step * 1e-9 ? 0.0 : t);
    return ticks;
}

// The picture: the plot with a time axis below, a frequency axis at the left, a colour bar with its
// dB scale at the right.
std::string DrawPng(const SpectrogramRaster& raster, float floorDb, float spanDb)
{
    const SpectrogramFrame& frame = raster.Frame();
    const int left = 80, top = 20, right = 110, bottom = 56;
    const int W = frame.width + left + right, Hgt = frame.height + top + bottom;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, Hgt);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);

    // The plot's pixels.
    cairo_surface_flush(surface);
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    uint32_t* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    PaintSpectrogram(raster, floorDb, spanDb, pixels + static_cast<size_t>(top) * static_cast<size_t>(stride) + left, stride);
    // The colour bar: 20 pixels wide, floor at the bottom.
    const int barLeft = left + frame.width + 20;
    for (int y = 0; y < frame.height; ++y) {
        const Rgb c = ViridisColour(1.0 - (y + 0.5) / frame.height);
        const uint32_t value = 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | uint32_t{c.b};
        std::fill_n(pixels + static_cast<size_t>(top + y) * static_cast<size_t>(stride) + barLeft, 20, value);
    }
    cairo_surface_mark_dirty(surface);

    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, left - 0.5, top - 0.5, frame.width + 1, frame.height + 1);
    cairo_rectangle(cr, barLeft - 0.5, top - 0.5, 21, frame.height + 1);
    cairo_stroke(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    auto text = [&](const std::string& s, double x, double y, double alignX, double alignY) {
        cairo_text_extents_t e;
        cairo_text_extents(cr, s.c_str(), &e);
        cairo_move_to(cr, x - e.x_bearing - alignX * e.width, y - e.y_bearing - alignY * e.height);
        cairo_show_text(cr, s.c_str());
    };
    auto line = [&](double x0, double y0, double x1, double y1) {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_stroke(cr);
    };

    // Time.
    int decimals = 0;
    for (double t : Ticks(frame.t0, frame.t1, std::max(2, frame.width / 110), decimals)) {
        const double x = left + (t - frame.t0) / (frame.t1 - frame.t0) * frame.width;
        line(x, top + frame.height + 0.5, x, top + frame.height + 5.5);
        text(Number(t, decimals), x, top + frame.height + 8, 0.5, 0.0);
    }
    text(Text(Msg::PlotTime), left + frame.width / 2.0, Hgt - 6, 0.5, 1.0);

    // Frequency: kHz steps on a linear axis, 1-2-5 decades on a logarithmic one.
    auto yOf = [&](double f) {
        const double u = frame.scale == FrequencyScale::Logarithmic ? std::log(f / frame.f0) / std::log(frame.f1 / frame.f0)
                                                                    : (f - frame.f0) / (frame.f1 - frame.f0);
        return top + (1.0 - u) * frame.height;
    };
    std::vector<double> freqs;
    if (frame.scale == FrequencyScale::Logarithmic) {
        for (double decade = std::pow(10.0, std::floor(std::log10(frame.f0))); decade <= frame.f1; decade *= 10)
            for (double m : {1.0, 2.0, 5.0})
                if (decade * m >= frame.f0 && decade * m <= frame.f1)
                    freqs.push_back(decade * m);
        decimals = 0;
    } else {
        freqs = Ticks(frame.f0, frame.f1, std::max(2, frame.height / 50), decimals);
    }
    for (double f : freqs) {
        const double y = yOf(f);
        line(left - 5.5, y, left - 0.5, y);
        text(Number(f, decimals), left - 8, y, 1.0, 0.5);
    }
    cairo_save(cr);
    cairo_translate(cr, 14, top + frame.height / 2.0);
    cairo_rotate(cr, -M_PI / 2);
    text(Text(Msg::PlotFrequency), 0, 0, 0.5, 0.5);
    cairo_restore(cr);

    // The colour bar's scale.
    for (double level : Ticks(floorDb, floorDb + spanDb, std::max(2, frame.height / 60), decimals)) {
        const double y = top + (1.0 - (level - floorDb) / spanDb) * frame.height;
        line(barLeft + 20.5, y, barLeft + 25.5, y);
        text(Number(level, decimals), barLeft + 28, y, 0.0, 0.5);
    }
    cairo_save(cr);
    cairo_translate(cr, W - 10, top + frame.height / 2.0);
    cairo_rotate(cr, -M_PI / 2);
    text(Text(Msg::PlotLevel), 0, 0, 0.5, 0.5);
    cairo_restore(cr);

    std::string png;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return png;
}

// A bar on a terminal, redrawn at most every percent; nothing when standard error is no terminal.
class Progress {
public:
    Progress() : bTerminal(isatty(STDERR_FILENO) == 1) {}
    ~Progress() { Clear(); }
    // Takes the progress line off the terminal, before a message or the result is written.
    void Clear()
    {
        if (bTerminal && nShown >= 0)
            std::cerr << "\r\033[K" << std::flush;
        nShown = -1;
    }
    void operator()(int64_t done, int64_t total)
    {
        if (!bTerminal || total <= 0)
            return;
        const int percent = static_cast<int>(100 * done / total);
        if (percent != nShown) {
            nShown = percent;
            std::cerr << "\r" << percent << "% " << Text(Msg::SpectrogramProgress) << std::flush;
        }
    }

private:
    bool bTerminal;
    int nShown = -1;
};

} // namespace

CLI::App* AddSpectrogramCommand(CLI::App& app, SpectrogramArgs& a)
{
    CLI::App* c = app.add_subcommand("spectrogram", Text(Msg::HelpSpectrogram));
    c->add_option("FILE", a.file, Text(Msg::HelpSpectrogramFile))->required();
    c->add_option("-o,--output", a.output, Text(Msg::HelpSpectrogramOut))->required();
    c->add_option("--window", a.window, Text(Msg::HelpStftWindow));
    c->add_option("--length", a.length, Text(Msg::HelpSpectrogramLength));
    c->add_option("--hop", a.hop, Text(Msg::HelpStftHop));
    c->add_option("--pad", a.padFactor, Text(Msg::HelpStftPad));
    c->add_option("--floor", a.floorDb, Text(Msg::HelpSpectrogramFloor));
    c->add_option("--span", a.spanDb, Text(Msg::HelpSpectrogramSpan));
    c->add_flag("--log-frequency", a.bLogFrequency, Text(Msg::HelpSpectrogramLog));
    c->add_option("--width", a.width, Text(Msg::HelpSpectrogramWidth));
    c->add_option("--height", a.height, Text(Msg::HelpSpectrogramHeight));
    c->add_option("-j,--threads", a.nThreads, Text(Msg::HelpThreads))->check(DecimalRange(1, kMaxWorkers));
    c->add_flag("--force", a.bForce, Text(Msg::HelpForce));
    return c;
}

int RunSpectrogramCommand(const SpectrogramArgs& a)
{
    const auto kind = KindOf(a.output);
    if (!kind) {
        Error(Text(Msg::SpectrogramBadFormat, {a.output}));
        return kExitUsage;
    }
    if (!(a.spanDb > 0.0) || !std::isfinite(a.spanDb) || (a.floorDb && !std::isfinite(*a.floorDb))) {
        Error(Text(Msg::SpectrogramBadRange));
        return kExitUsage;
    }
    if (a.width < 16 || a.width > 8192 || a.height < 16 || a.height > 8192) {
        Error(Text(Msg::SpectrogramBadSize));
        return kExitUsage;
    }
    NoticeCollector notices;
    CXWave sound;
    if (!sound.Open(a.file)) {
        Error(ReadFailure(a.file, notices.Take()));
        return kExitFailed;
    }
    const uint32_t rate = sound.GetSampleRate();
    sound.Close();

    std::string error;
    const auto parsed = StftSettingsFromWords(
        StftSettingsWords{a.window, a.length, a.hop, std::to_string(a.padFactor)}, rate, "--", error);
    if (!parsed) {
        Error(error);
        return kExitUsage;
    }
    const SpectrogramSettings settings = *parsed;
    const SpectrogramStatus check = CheckSpectrogramSettings(settings);
    if (check != SpectrogramStatus::Done) {
        Error(SpectrogramStatusText(check, settings, a.file));
        return kExitUsage;
    }
    if (!a.bForce && FileExists(a.output)) {
        Error(Text(Msg::OutputExists, {a.output}));
        return kExitFailed;
    }
    // The destination is checked before the work, which can be long.
    if (!FolderAccepts(a.output)) {
        Error(PlaceFailure(PlaceResult::Failed, a.output));
        return kExitFailed;
    }

    const int threads = a.nThreads > 0 ? a.nThreads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::optional<SpectrogramRaster> raster;
    SpectrogramMatrixWriter matrix(*kind == OutputKind::Npy ? SpectrogramMatrixFormat::Npy : SpectrogramMatrixFormat::Csv);
    Progress progress;
    int64_t frames = 0, done = 0;
    const SpectrogramOutcome outcome = RunSpectrogram(
        a.file, settings, threads,
        [&](const SpectrogramLayout& layout) {
            frames = layout.nFrames;
            if (*kind == OutputKind::Png)
                raster.emplace(layout, WholeSpectrogramFrame(layout, a.width, a.height,
                                                             a.bLogFrequency ? FrequencyScale::Logarithmic : FrequencyScale::Linear));
            else
                matrix.Start(layout);
            return true;
        },
        [&](const SpectrogramBlock& block) {
            if (raster)
                raster->Add(block);
            else
                matrix.Add(block);
            done += block.nFrames;
            progress(done, frames);
            return true;
        });
    progress.Clear();
    if (outcome.status != SpectrogramStatus::Done) {
        const std::string text = notices.Take();
        Error(outcome.status == SpectrogramStatus::CannotOpen ? ReadFailure(a.file, text)
                                                              : SpectrogramStatusText(outcome.status, settings, a.file));
        return kExitFailed;
    }

    std::string content;
    if (raster) {
        const float top = raster->Maximum();
        const float floorDb = a.floorDb ? static_cast<float>(*a.floorDb) : std::floor(top - static_cast<float>(a.spanDb));
        content = DrawPng(*raster, floorDb, static_cast<float>(a.spanDb));
    } else {
        content = matrix.Take();
    }
    const PlaceResult placed = WriteFileAtomically(a.output, content, a.bForce);
    if (placed != PlaceResult::Placed) {
        Error(PlaceFailure(placed, a.output, LastSynthWriteError()));
        return kExitFailed;
    }
    WriteNameLine(a.output);
    return kExitOk;
}
