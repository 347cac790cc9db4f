/*
 * Runs the spectrogram sub-command. The output's extension chooses PNG, .npy or .csv, and then the
 * numeric options, the sound's rate, the STFT settings and the destination are all checked before
 * the long analysis starts. RunSpectrogram reads the sound in blocks. Its first callback receives
 * the layout and prepares either a raster for the picture or a matrix writer. Its second callback
 * feeds each block to whichever was prepared, while Progress shows a percentage. The content is
 * written atomically and its name printed. Faults in the options give kExitUsage; an unreadable
 * sound, an existing output or a failed write give kExitFailed.
 */
#include "cli/spectrogram_command.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <unistd.h>

#include "cli/option_checks.h"
#include "cli/commands.h"
#include "cli/files.h"
#include "cli/jobs.h"
#include "cli/terminal_text.h"
#include "core/value_checks.h"
#include "core/messages.h"
#include "core/spectrogram.h"
#include "core/spectrogram_matrix.h"
#include "core/spectrogram_picture.h"
#include "core/stft_recipe.h"
#include "plot/spectrogram_png.h"
#include "sound/xwave.h"

namespace {

void Error(const std::string& text) { WriteMessage(text); }

enum class OutputKind { Png, Npy, Csv };

// Matrix extensions are recognised first. Otherwise the extension is compared in lower case, so
// "OUT.PNG" is a PNG, and any other extension gives nullopt, which the caller reports as a usage
// error.
std::optional<OutputKind> KindOf(const std::string& path)
{
    if (const auto matrix = SpectrogramMatrixFormatOf(path))
        return *matrix == SpectrogramMatrixFormat::Npy ? OutputKind::Npy : OutputKind::Csv;
    std::string ext = std::filesystem::path(path).extension().string();
    // Each char goes through unsigned char because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".png")
        return OutputKind::Png;
    return std::nullopt;
}

// A bar on a terminal, redrawn at most every percent; nothing when standard error is no terminal.
class Progress {
public:
    // Decided once per run. When standard error is redirected, no control sequences are written
    // into it.
    Progress() : bTerminal(isatty(STDERR_FILENO) == 1) {}
    ~Progress() { Clear(); }
    // Takes the progress line off the terminal, before a message or the result is written.
    void Clear()
    {
        // "\r\033[K" returns to the line's start and erases to its end. It is sent only when a bar
        // is showing.
        if (bTerminal && nShown >= 0)
            std::cerr << "\r\033[K" << std::flush;
        nShown = -1;
    }
    void operator()(int64_t done, int64_t total)
    {
        if (!bTerminal || total <= 0)
            return;
        // The division is done on whole numbers, so done 37 of 200 frames shows 18%. A line is
        // redrawn only when the percentage changes, which is at most 101 times.
        const int percent = static_cast<int>(100 * done / total);
        if (percent != nShown) {
            nShown = percent;
            std::cerr << "\r" << percent << "% " << Text(Msg::SpectrogramProgress) << std::flush;
        }
    }

private:
    bool bTerminal;
    // -1 means nothing is on the screen, so the first call always draws.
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
    // Only a value given on the command line is checked against 1..kMaxWorkers. The default of 0
    // is left to WorkerCount.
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
    // Written as !(span > 0) so that a NaN span is refused too. The floor is checked only when it
    // was given.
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
    // The sound is opened here only for its rate. RunSpectrogram opens it again from the path.
    const uint32_t rate = sound.GetSampleRate();
    sound.Close();

    std::string error;
    // The pad factor is turned into text so that all four settings go through the same word parser
    // as the text options.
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

    // When WorkerCount gives no count, the work uses one thread.
    const int threads = WorkerCount(a.nThreads).value_or(1);
    std::optional<SpectrogramRaster> raster;
    // Built for every kind, but used only when no raster was made, which happens only for .npy and
    // .csv outputs.
    SpectrogramMatrixWriter matrix(*kind == OutputKind::Npy ? SpectrogramMatrixFormat::Npy : SpectrogramMatrixFormat::Csv);
    Progress progress;
    int64_t frames = 0, done = 0;
    const SpectrogramOutcome outcome = RunSpectrogram(
        a.file, settings, threads,
        [&](const SpectrogramLayout& layout) {
            // The frame count is recorded for the percentage. A PNG gets a raster framed by the
            // width, height and frequency scale; a matrix is started from the same layout.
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
    // Clears the bar before any message or name line, so they do not share the terminal line.
    progress.Clear();
    if (outcome.status != SpectrogramStatus::Done) {
        // When the sound cannot be opened, the notices the reader collected become the reason.
        const std::string text = notices.Take();
        Error(outcome.status == SpectrogramStatus::CannotOpen ? ReadFailure(a.file, text)
                                                              : SpectrogramStatusText(outcome.status, settings, a.file));
        return kExitFailed;
    }

    std::string content;
    if (raster) {
        const float span = static_cast<float>(a.spanDb);
        // Without --floor, the floor is derived by AutoLevelFloor from the loudest level and the
        // span.
        content = SpectrogramPng(*raster, a.floorDb ? static_cast<float>(*a.floorDb) : AutoLevelFloor(raster->Maximum(), span),
                                 span);
    } else {
        content = matrix.Take();
    }
    const PlaceResult placed = WriteFileAtomically(a.output, content, a.bForce);
    if (placed != PlaceResult::Placed) {
        // The reason of the last write fault is added to the placing failure.
        Error(PlaceFailure(placed, a.output, LastSynthWriteError()));
        return kExitFailed;
    }
    WriteNameLine(a.output);
    return kExitOk;
}
