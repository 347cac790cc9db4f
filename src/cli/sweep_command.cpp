/*
 * Makes, from one speech file, one stimulus for each pair of a one-sound synthesis mode and a
 * window length, then scores each with STOI and ESTOI against that speech. Each stimulus gets a
 * WAV file and a recipe under outDir/stimuli. The sweep then writes a CSV table, an ESTOI plot as
 * SVG and PNG, and, with --kit, a listening kit. RunSweep checks everything before any work: the
 * words (through StimuliOf and SeedOf, which throw UsageError), the existing destinations, the
 * folders (made through FoldersMade) and whether the speech can be scored at all. Workers then
 * take stimulus indices from a shared atomic counter, and MakeAndScore fills each Stimulus in
 * place. The results are read only after every thread is joined. One failed stimulus fails the
 * whole command before the table is written, and FoldersMade then removes the empty folders it
 * made.
 */
#include "cli/sweep_command.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "cli/option_checks.h"
#include "cli/commands.h"
#include "cli/files.h"
#include "cli/jobs.h"
#include "cli/listening_kit.h"
#include "cli/sound_values.h"
#include "core/value_checks.h"
#include "core/intelligibility.h"
#include "core/intelligibility_text.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/sha256.h"
#include "cli/stft_command.h"
#include "cli/terminal_text.h"
#include "core/stft_recipe.h"
#include "core/stft_synthesis.h"
#include "core/thread_start.h"
#include "plot/line_plot.h"

namespace fs = std::filesystem;

namespace {

void Error(const std::string& text) { WriteMessage(text); }

// Thrown by StimuliOf and SeedOf, and caught only in RunSweep, which turns it into an exit with
// kExitUsage.
struct UsageError {
    std::string text;
};

// Empty items are kept except after a final comma: "a,,b" gives "a", "", "b", "a," gives "a", and
// "" gives nothing. An empty item is later refused as a mode or a length.
std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, ','))
        items.push_back(item);
    return items;
}

// The whole text must be one finite number: "12.5" gives 12.5, while "12ms", " 12", "inf" and ""
// give nothing, since from_chars skips no spaces and isfinite refuses infinity.
std::optional<double> WholeDouble(const std::string& text)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// option names the option in the usage message.
uint64_t SeedOf(const std::string& text, const char* option)
{
    const auto seed = ParseStftSeed(text);
    if (!seed)
        throw UsageError{Text(Msg::BadValue, {text, option})};
    return *seed;
}

// One stimulus of the sweep: its request and, once made, its scores.
struct Stimulus {
    StftRequest request;
    // The typed text is kept so that the file name, the table and the plot show the length exactly
    // as it was given.
    std::string lengthText; // the length in milliseconds as typed
    std::string recipe;
    // Stays false until the stimulus is written, its recipe placed and it is scored; otherwise
    // error says why.
    bool bOk = false;
    std::string error;
    double stoi = 0.0, estoi = 0.0;
};

// "hann", "kaiser-8.6": the window's words as part of a file name.
std::string WindowFileText(const WindowSpec& window)
{
    std::string text = WindowSpecText(window);
    for (char& c : text)
        if (c == ':')
            c = '-';
    return text;
}

// The stimuli of every mode and length, in table order (by mode, then length).
std::vector<Stimulus> StimuliOf(const SweepArgs& a, uint32_t rate, int64_t nSamples, const std::string& folder)
{
    std::vector<StftMode> modes;
    const std::vector<std::string> modeNames = SplitList(a.modes);
    for (const std::string& name : modeNames) {
        const auto mode = StftModeFromName(name);
        if (!mode)
            throw UsageError{Text(Msg::StftBadMode, {name})};
        // The sweep has one speech file, so a mode that needs two sounds is refused.
        if (StftModeUsesTwoSounds(*mode))
            throw UsageError{Text(Msg::StftOneSound, {name})};
        // Two stimuli of one name would be one file: a word given twice is refused.
        if (std::count(modeNames.begin(), modeNames.end(), name) > 1)
            throw UsageError{Text(Msg::SweepGivenTwice, {name, "--modes"})};
        modes.push_back(*mode);
    }
    std::string error;
    if (!ParseWindowSpec(a.window, &error))
        throw UsageError{error};
    std::optional<double> snr;
    // Parsed once for every stimulus; an empty --snr means no noise.
    if (!a.snr.empty() && !(snr = WholeDouble(a.snr)))
        throw UsageError{Text(Msg::StftBadSnr, {a.snr})};
    const uint64_t seed = SeedOf(a.seed, "--seed");
    const std::vector<std::string> lengths = SplitList(a.lengths);
    if (modes.empty() || lengths.empty())
        throw UsageError{Text(Msg::SweepNothing)};
    // Duplicates are compared as text: "20,20" is refused, but "20,20.0" gives two stimuli with
    // two file names.
    for (const std::string& length : lengths)
        if (std::count(lengths.begin(), lengths.end(), length) > 1)
            throw UsageError{Text(Msg::SweepGivenTwice, {length, "--lengths"})};

    std::vector<Stimulus> stimuli;
    for (const StftMode mode : modes) {
        for (const std::string& length : lengths) {
            Stimulus s;
            StftRequest& r = s.request;
            r.path1 = a.speech;
            r.mode = mode;
            // A length here is a number of milliseconds.
            if (!WholeDouble(length))
                throw UsageError{Text(Msg::StftBadLengthText, {length})};
            // Pad factor "1"; the window and hop words are the same for every length, and the
            // settings are computed at the speech's rate.
            const auto settings = StftSettingsFromWords(StftSettingsWords{a.window, length + "ms", a.hop, "1"}, rate,
                                                        "--", error);
            if (!settings)
                throw UsageError{error};
            // Copies only the StftSettings part of the request, leaving the paths, mode and the
            // fields set below alone.
            static_cast<StftSettings&>(r) = *settings;
            r.seed = seed;
            r.snrDb = snr;
            // One thread per stimulus, since the stimuli themselves are spread over the workers.
            r.nThreads = 1;
            // CheckStftParameters returns Written when the parameters are acceptable; any other
            // status is a usage error with its text.
            if (const StftStatus status = CheckStftParameters(r); status != StftStatus::Written)
                throw UsageError{StftStatusText(status, r)};
            // A window longer than the whole speech is refused before any stimulus is made.
            if (r.L > nSamples)
                throw UsageError{Text(Msg::StftShorterThanWindow, {std::to_string(nSamples), std::to_string(r.L)})};
            s.lengthText = length;
            // With a window "hann", a length "20" and --snr 5, the name ends in
            // "-hann-20ms-snr5dB", and the SNR appears as typed.
            std::string name = std::string(StftModeName(mode)) + "-" + WindowFileText(r.window) + "-" + length + "ms";
            if (snr)
                name += "-snr" + a.snr + "dB";
            r.output = (fs::path(folder) / "stimuli" / (name + ".wav")).string();
            s.recipe = (fs::path(folder) / "stimuli" / (name + ".json")).string();
            stimuli.push_back(std::move(s));
        }
    }
    return stimuli;
}

// Makes the stimulus with its recipe and scores it against the speech.
void MakeAndScore(Stimulus& s, const RecipeFile& input, const SoundValues& speech, bool bForce)
{
    NoticeCollector notices;
    // With --force the previous stimulus is kept so that PutBack can restore it when the recipe
    // cannot be placed.
    KeptFile old(s.request.output, bForce);
    // No progress callback here; SweepProgress counts whole stimuli instead.
    const StftOutcome outcome = RunStftSynthesis(s.request, SynthFileOptions{FolderFlush::ByCaller, bForce});
    // Taken straight after the synthesis, before the calls below can replace it.
    const int writeError = LastSynthWriteError();
    if (outcome.status != StftStatus::Written) {
        const std::string read = notices.Take();
        if (outcome.status == StftStatus::CannotOpen)
            s.error = ReadFailure(s.request.path1, read);
        else if (outcome.status == StftStatus::CannotCreate || outcome.status == StftStatus::CannotWrite)
            s.error = WithReason(StftStatusText(outcome.status, s.request), s.request.output,
                                 WriteFaultReason(s.request.output, writeError));
        else
            s.error = StftStatusText(outcome.status, s.request);
        return;
    }
    const auto digest = Sha256OfFile(s.request.output);
    if (!digest) {
        s.error = ReadFailure(s.request.output, "");
        return;
    }
    const PlaceResult written =
        WriteFileAtomically(s.recipe, StftRecipeText(s.request, outcome, &input, *digest, s.recipe), bForce);
    if (written != PlaceResult::Placed) {
        const int recipeError = LastSynthWriteError();
        old.PutBack(); // no stimulus without its recipe
        s.error = PlaceFailure(written, s.recipe, recipeError);
        return;
    }
    SoundValues made;
    // The stimulus is read back from its file, so the scores are those of the sound as written.
    if (!ReadSoundValues(s.request.output, made, s.error))
        return;
    // The speech is the reference and the stimulus the one scored, both at the speech's rate.
    const IntelligibilityScores scores = StoiAndEstoi(speech.values, made.values, speech.nRate);
    if (scores.status != IntelligibilityStatus::Scored) {
        s.error = Text(Msg::SweepNoScore,
                       {s.request.output, IntelligibilityStatusText(scores.status, speech.values.size(),
                                                                    made.values.size(), speech.nRate, scores.nFrames,
                                                                    ProgramLanguage())});
        return;
    }
    s.stoi = scores.stoi;
    s.estoi = scores.estoi;
    s.bOk = true;
}

// "12/40 stimuli" on a terminal, redrawn as stimuli finish; nothing when standard error is no terminal.
class SweepProgress {
public:
    // Showing at once draws "0/N" before any stimulus finishes.
    explicit SweepProgress(size_t total) : nTotal(total), bTerminal(isatty(STDERR_FILENO) == 1) { Show(); }
    ~SweepProgress()
    {
        if (bTerminal)
            std::cerr << "\r\033[K" << std::flush;
    }
    void Done()
    {
        // Done is called from every worker thread; the lock keeps the count and the redraw of one
        // call together.
        std::lock_guard lock(mutex);
        ++nDone;
        Show();
    }

private:
    void Show()
    {
        if (bTerminal)
            std::cerr << "\r" << Text(Msg::SweepProgress, {std::to_string(nDone), std::to_string(nTotal)}) << std::flush;
    }
    std::mutex mutex;
    size_t nTotal, nDone = 0;
    bool bTerminal;
};

std::string TableText(const std::vector<Stimulus>& stimuli)
{
    std::string csv = "mode,window,length_ms,hop,snr,stoi,estoi\n";
    for (const Stimulus& s : stimuli) {
        const StftRequest& r = s.request;
        // The SNR column stays empty without noise, and the hop column holds r.H.
        csv += std::string(StftModeName(r.mode)) + "," + WindowSpecText(r.window) + "," + s.lengthText + "," +
               std::to_string(r.H) + "," + (r.snrDb ? DoubleText(*r.snrDb) : "") + "," + DoubleText(s.stoi) + "," +
               DoubleText(s.estoi) + "\n";
    }
    return csv;
}

LinePlot PlotOf(const std::vector<Stimulus>& stimuli, const SweepArgs& a)
{
    LinePlot plot;
    plot.bLogX = true;
    plot.xLabel = Text(Msg::SweepPlotX);
    plot.yLabel = "ESTOI";
    // front() has an element here, because StimuliOf refuses an empty list of modes or lengths.
    plot.title = Text(Msg::SweepPlotTitle, {WindowSpecText(stimuli.front().request.window), a.hop});
    if (!a.snr.empty())
        plot.title += ", SNR " + a.snr + " dB";
    double lowest = 0.0;
    for (const Stimulus& s : stimuli) {
        const std::string mode = StftModeName(s.request.mode);
        // The stimuli come mode by mode, so a new series starts each time the mode changes, giving
        // one series per mode.
        if (plot.series.empty() || plot.series.back().label != mode)
            plot.series.push_back(PlotSeries{mode, {}, {}});
        // Every lengthText passed WholeDouble in StimuliOf, so the value is always present here.
        plot.series.back().x.push_back(*WholeDouble(s.lengthText));
        plot.series.back().y.push_back(s.estoi);
        // lowest starts at 0, so the axis starts at most at 0.
        lowest = std::min(lowest, s.estoi);
    }
    // Rounds down to a tenth: a lowest ESTOI of -0.13 gives floor(-1.3) / 10 = -0.2, and all
    // scores above 0 give 0.
    plot.yMin = std::floor(lowest * 10) / 10;
    return plot;
}

// The folders a command makes (with the parents it makes for them), removed again, when they are
// empty, unless Keep is called: a failed command leaves no empty folder behind.
class FoldersMade {
public:
    FoldersMade() = default;
    FoldersMade(const FoldersMade&) = delete;
    FoldersMade& operator=(const FoldersMade&) = delete;
    ~FoldersMade()
    {
        if (bKeep)
            return;
        std::error_code error;
        // The deepest folders go first, so that a parent made by this object is already empty when
        // its turn comes.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            fs::remove(*it, error); // only an empty folder goes
    }
    bool Make(const std::string& path, std::string& error)
    {
        std::vector<fs::path> missing;
        std::error_code probe;
        // Walks up while a name is missing; symlink_status counts a dangling link as present. With
        // "out" existing, "out/a/stimuli" collects "out/a" and then "out/a/stimuli".
        for (fs::path p = fs::path(path).lexically_normal(); !p.empty() && !fs::exists(fs::symlink_status(p, probe));
             p = p.parent_path()) {
            missing.insert(missing.begin(), p);
            // At the root a path is its own parent, so the walk stops there.
            if (p == p.parent_path())
                break;
        }
        if (!MakeFolder(path, error))
            return false;
        // Recorded only after MakeFolder succeeded, so a failed Make leaves nothing for the
        // destructor to remove.
        made.insert(made.end(), missing.begin(), missing.end());
        return true;
    }
    void Keep() { bKeep = true; }

private:
    std::vector<fs::path> made; // parents first
    bool bKeep = false;
};

// Draws the plot to a temporary beside path and puts it in place.
bool WritePlot(const LinePlot& plot, const std::string& path, bool bSvg)
{
    // The plot is drawn to "<path>.part" and renamed over path, so a failed drawing never leaves a
    // half-drawn file at path.
    const std::string temporary = path + ".part";
    const bool bDrawn = bSvg ? WritePlotSvg(plot, PlotLayout{}, temporary) : WritePlotPng(plot, PlotLayout{}, temporary);
    std::error_code error;
    if (bDrawn)
        fs::rename(temporary, path, error);
    if (!bDrawn || error) {
        // On failure the temporary is removed; error is reused, and its value no longer matters.
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

} // namespace

CLI::App* AddSweepCommand(CLI::App& app, SweepArgs& a)
{
    CLI::App* sweep = app.add_subcommand("sweep", Text(Msg::HelpSweep));
    sweep->add_option("SPEECH", a.speech, Text(Msg::HelpSweepSpeech))->required();
    sweep->add_option("-o,--output", a.outDir, Text(Msg::HelpSweepOut))->required();
    sweep->add_option("--lengths", a.lengths, Text(Msg::HelpSweepLengths));
    sweep->add_option("--window", a.window, Text(Msg::HelpStftWindow));
    sweep->add_option("--hop", a.hop, Text(Msg::HelpStftHop));
    sweep->add_option("--modes", a.modes, Text(Msg::HelpSweepModes));
    sweep->add_option("--snr", a.snr, Text(Msg::HelpStftSnr));
    sweep->add_option("--seed", a.seed, Text(Msg::HelpStftSeed));
    sweep->add_option("-j,--threads", a.nThreads, Text(Msg::HelpSweepThreads))->check(DecimalRange(1, kMaxWorkers));
    sweep->add_flag("--kit", a.bKit, Text(Msg::HelpSweepKit));
    sweep->add_option("--kit-seed", a.kitSeed, Text(Msg::HelpSweepKitSeed));
    sweep->add_flag("--force", a.bForce, Text(Msg::HelpForce));
    return sweep;
}

int RunSweep(const SweepArgs& a)
{
    SoundValues speech;
    std::string error;
    // The speech is read first, because its rate and length are needed to check the words.
    if (!ReadSoundValues(a.speech, speech, error)) {
        Error(error);
        return kExitFailed;
    }
    std::vector<Stimulus> stimuli;
    uint64_t kitSeed = 0;
    try {
        stimuli = StimuliOf(a, speech.nRate, static_cast<int64_t>(speech.values.size()), a.outDir);
        // --kit-seed is parsed even without --kit, so a bad value is a usage error either way.
        kitSeed = SeedOf(a.kitSeed, "--kit-seed");
    } catch (const UsageError& e) {
        Error(Text(Msg::UsageError, {e.text}));
        return kExitUsage;
    }
    const std::string table = (fs::path(a.outDir) / "table.csv").string();
    // Every file the sweep writes is checked before any work, so that a refusal leaves the
    // folder as it was and wastes no time.
    if (!a.bForce) {
        std::vector<std::string> destinations = {table, (fs::path(a.outDir) / "estoi.svg").string(),
                                                 (fs::path(a.outDir) / "estoi.png").string()};
        for (const Stimulus& s : stimuli) {
            destinations.push_back(s.request.output);
            destinations.push_back(s.recipe);
        }
        if (a.bKit)
            for (std::string& path : KitDestinations(a.outDir, stimuli.size()))
                destinations.push_back(std::move(path));
        for (const std::string& path : destinations) {
            if (FileExists(path)) {
                Error(Text(Msg::OutputExists, {path}));
                return kExitFailed;
            }
        }
    }
    // The folders the sweep makes are removed again when it fails and leaves them empty.
    FoldersMade folders;
    // The kit's folder too is made before any work, so that a kit that cannot be written stops
    // the sweep before it makes anything.
    if ((a.bKit && !folders.Make((fs::path(a.outDir) / "kit").string(), error)) ||
        !folders.Make((fs::path(a.outDir) / "stimuli").string(), error)) {
        Error(error);
        return kExitFailed;
    }
    // The speech's digest and size go into every stimulus's recipe.
    const auto digest = Sha256OfFile(a.speech);
    std::error_code sizeError;
    const auto size = fs::file_size(a.speech, sizeError);
    if (!digest || sizeError) {
        Error(ReadFailure(a.speech, ""));
        return kExitFailed;
    }
    const RecipeFile input{a.speech, size, *digest};
    // The speech must be scorable at all (long enough once its silences are removed) before any
    // stimulus is made; the words and the destinations are checked first. Scored against itself,
    // it gives the reason every stimulus would get.
    const IntelligibilityScores itself = StoiAndEstoi(speech.values, speech.values, speech.nRate);
    if (itself.status != IntelligibilityStatus::Scored) {
        Error(Text(Msg::SweepCannotScore, {a.speech, IntelligibilityStatusText(itself.status, speech.values.size(),
                                                                             speech.values.size(), speech.nRate,
                                                                             itself.nFrames, ProgramLanguage())}));
        return kExitFailed;
    }

    // Whole stimuli on the threads, each made on one thread: short windows have too little work
    // per frame to share.
    const size_t nWorkers = std::min<size_t>(
        stimuli.size(), static_cast<size_t>(WorkerCount(a.nThreads).value_or(1)));
    // Each next++ hands out one index, so every stimulus is made by exactly one worker and none
    // twice.
    std::atomic<size_t> next{0};
    {
        SweepProgress progress(stimuli.size());
        const auto work = [&] {
            // i is assigned in the condition, and a worker stops at the first index past the end.
            for (size_t i; (i = next++) < stimuli.size();) {
                MakeAndScore(stimuli[i], input, speech, a.bForce);
                progress.Done();
            }
        };
        // Workers the system will not start are done without.
        std::vector<std::thread> workers;
        // Starts at most nWorkers - 1 threads and stops at the first one the system refuses; the
        // calling thread works too, so at least one worker always runs.
        for (size_t w = 1; w < nWorkers && TryStartThread(workers, work); ++w) {
        }
        work();
        // Every thread is joined before the results are read, and the progress line is cleared at
        // the end of this block, before any error is printed.
        for (std::thread& t : workers)
            t.join();
    }
    // The stimuli folder is flushed once, after every stimulus has been made.
    FlushFolder((fs::path(a.outDir) / "stimuli").string());
    bool bFailed = false;
    // Every failed stimulus is reported, not just the first.
    for (const Stimulus& s : stimuli) {
        if (!s.bOk) {
            Error(s.error);
            bFailed = true;
        }
    }
    if (bFailed)
        return kExitFailed;

    // The table is written only when every stimulus has a score.
    const std::string csv = TableText(stimuli);
    if (const PlaceResult placed = WriteFileAtomically(table, csv, a.bForce); placed != PlaceResult::Placed) {
        Error(PlaceFailure(placed, table, LastSynthWriteError()));
        return kExitFailed;
    }
    const LinePlot plot = PlotOf(stimuli, a);
    // SVG first, then PNG; a failure of either ends the command with kExitFailed.
    for (const bool bSvg : {true, false}) {
        const std::string path = (fs::path(a.outDir) / (bSvg ? "estoi.svg" : "estoi.png")).string();
        if (!WritePlot(plot, path, bSvg)) {
            Error(PlaceFailure(PlaceResult::Failed, path));
            return kExitFailed;
        }
    }
    if (a.bKit) {
        std::vector<KitStimulus> kit;
        for (const Stimulus& s : stimuli) {
            const StftRequest& r = s.request;
            // The kit line has the table's columns, then the stimulus path relative to outDir,
            // matching the header passed below.
            kit.push_back({r.output, std::string(StftModeName(r.mode)) + "," + WindowSpecText(r.window) + "," +
                                         s.lengthText + "," + std::to_string(r.H) + "," +
                                         (r.snrDb ? DoubleText(*r.snrDb) : "") + "," +
                                         RelativeTo(a.outDir, r.output)});
        }
        if (!WriteListeningKit(a.outDir, kit, "mode,window,length_ms,hop,snr,stimulus", kitSeed, ProgramLanguage(),
                               a.bForce, error)) {
            Error(error);
            return kExitFailed;
        }
    }
    // Reached only on success; on any earlier return the destructor removes the empty folders
    // made.
    folders.Keep();
    FlushFolder(a.outDir);
    // The table also goes to standard output, which the sweep uses for nothing else.
    std::cout << csv;
    return kExitOk;
}
