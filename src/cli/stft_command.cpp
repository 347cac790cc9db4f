/*
 * Turns the stft sub-command's arguments into a synthesis request, runs it, and places the sound
 * with an optional JSON recipe; it also replays such a recipe. RunStft opens the first sound to
 * get the rate that RequestOf needs to turn milliseconds into samples. It then refuses bad inputs
 * and destinations, and digests the inputs before any synthesis. Only then does it call
 * Synthesise, which runs the core synthesis under a ProgressBar and turns a failed outcome into
 * one message. After a written sound, the recipe is placed atomically, the folders are flushed,
 * and the checksum line comes last. ReplayStft rebuilds the request from a recipe and gives
 * ReplayAndPlace a callback that runs the same Synthesise towards whatever target it chooses.
 */
#include "cli/stft_command.h"

#include <cmath>
#include <filesystem>
#include <iostream>
#include <thread>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "core/value_checks.h"
#include "core/json_reading.h"
#include "cli/option_checks.h"
#include "cli/commands.h"
#include "cli/files.h"
#include "cli/jobs.h"
#include "cli/replay_steps.h"
#include "cli/terminal_text.h"
#include "core/messages.h"
#include "core/sha256.h"
#include "core/stft_recipe.h"
#include "core/stft_synthesis.h"

namespace {

void Error(const std::string& text) { WriteMessage(text); }

// A bar on a terminal, redrawn at most every percent; nothing when standard error is no terminal.
class ProgressBar {
public:
    // Whether to draw is decided once, when the bar is made; a bar made with standard error
    // redirected draws nothing for its whole life.
    ProgressBar() : bTerminal(isatty(STDERR_FILENO) == 1) {}
    ~ProgressBar()
    {
        // nShown stays -1 until something is drawn, so the line is erased (carriage return, then
        // clear to the end of the line) only when a bar was drawn on it.
        if (bTerminal && nShown >= 0)
            std::cerr << "\r\033[K" << std::flush;
    }
    bool operator()(int64_t done, int64_t total)
    {
        // Every path returns true, including this one with no terminal or no known total, so the
        // bar itself never reports a reason to stop.
        if (!bTerminal || total <= 0)
            return true;
        // Integer percent: done 37 of total 400 gives 3700 / 400 = 9, and the bar is redrawn only
        // when that number changes.
        const int percent = static_cast<int>(100 * done / total);
        if (percent != nShown) {
            nShown = percent;
            // The bar has 25 cells of 4 percent each: 50% draws 12 '#' and 13 spaces, and 100%
            // draws 25 '#' and no space.
            const int filled = percent / 4;
            std::cerr << "\r[" << std::string(static_cast<size_t>(filled), '#')
                      << std::string(static_cast<size_t>(25 - filled), ' ') << "] " << percent << "% "
                      << Text(Msg::StftProgress) << std::flush;
        }
        return true;
    }

private:
    bool bTerminal;
    // Starts at -1 so that the first call draws the bar, even at 0%.
    int nShown = -1;
};

// The request of args, with its lengths in samples at rate; nothing (with the text) for a word
// that means nothing.
std::optional<StftRequest> RequestOf(const StftArgs& a, uint32_t rate, std::string& error)
{
    // The pad factor is an int here but goes in as text, so the core parses every option from
    // words alike.
    const StftWords words{a.mode, a.window, a.length, a.hop, std::to_string(a.padFactor), a.seed, a.snr, a.scale};
    auto r = StftRequestFromWords(words, !a.file2.empty(), rate, "--", error);
    if (!r)
        return std::nullopt;
    // When WorkerCount yields nothing for the requested count, the synthesis runs on one thread.
    r->nThreads = WorkerCount(a.nThreads).value_or(1);
    r->path1 = a.file1;
    r->path2 = a.file2;
    r->output = a.output;
    return r;
}

// Whether a status says the request itself is wrong (a usage error) rather than a file.
bool IsUsageStatus(StftStatus status)
{
    // These statuses make RunStft exit with kExitUsage; every other failure exits with
    // kExitFailed.
    return status == StftStatus::BadLength || status == StftStatus::BadHop || status == StftStatus::BadPadding ||
           status == StftStatus::BadParameter || status == StftStatus::BadSnr || status == StftStatus::NoOverlap;
}

// Runs request into its output; the outcome's text (reader's reasons included) in message.
StftOutcome Synthesise(const StftRequest& request, const SynthFileOptions& options, NoticeCollector& notices,
                       std::string& message)
{
    // The bar lives only for this call, so its destructor clears the terminal line before the
    // caller prints the message.
    ProgressBar bar;
    // Discards notices gathered earlier, so that read below holds only what the reader said during
    // this synthesis.
    notices.Take();
    const StftOutcome outcome =
        RunStftSynthesis(request, options, [&](int64_t done, int64_t total) { return bar(done, total); });
    // Read right after the synthesis, before the calls below could replace the write error.
    const int writeError = LastSynthWriteError();
    const std::string read = notices.Take();
    if (outcome.status == StftStatus::CannotOpen) {
        // The sound the reader refuses: the second when the first opens.
        CXWave sound;
        sound.bShowMessages = false;
        // Reopened quietly only to decide which file to name: with no second path, or a first that
        // fails to open, the first is blamed; otherwise the second is.
        message = ReadFailure(request.path2.empty() || !sound.Open(request.path1) ? request.path1 : request.path2, read);
    } else if (outcome.status == StftStatus::CannotCreate || outcome.status == StftStatus::CannotWrite) {
        message = WithReason(StftStatusText(outcome.status, request, 0), request.output,
                             WriteFaultReason(request.output, writeError));
    } else if (outcome.status != StftStatus::Written) {
        CXWave sound;
        sound.bShowMessages = false;
        // The status text gets the first sound's sample count, or 0 when that sound no longer
        // opens.
        message = StftStatusText(outcome.status, request, sound.Open(request.path1) ? sound.GetSampleCount() : 0,
                                 &outcome);
    }
    return outcome;
}

} // namespace

std::string StftRecipeText(const StftRequest& request, const StftOutcome& outcome, const RecipeFile* inputs,
                           const std::string& outputSha256, const std::string& recipePath)
{
    const std::string folder = FolderOfPath(recipePath);
    StftRecipe recipe;
    recipe.version = ProgramVersion();
    recipe.request = request;
    // inputs must hold at least this many entries: two for a mode of two sounds, otherwise one.
    recipe.nInputs = StftModeUsesTwoSounds(request.mode) ? 2 : 1;
    for (int i = 0; i < recipe.nInputs; ++i) {
        recipe.inputs[i] = inputs[i];
        recipe.inputs[i].path = RelativeTo(folder, inputs[i].path);
    }
    recipe.M = outcome.M;
    recipe.nRate = outcome.nRate;
    recipe.nClipped = outcome.nClipped;
    // The file as written: a WAV file's size follows from its samples, a FLAC file's does not.
    recipe.output = RecipeFile{RelativeTo(folder, request.output), FileSize(request.output), outputSha256};
    // JSON indented by two spaces, ending in a newline.
    return JsonText(StftRecipeToJson(recipe), 2) + "\n";
}

CLI::App* AddStftCommand(CLI::App& app, StftArgs& a)
{
    // Every option writes straight into a, so a must outlive the parse.
    CLI::App* stft = app.add_subcommand("stft", Text(Msg::HelpStft));
    stft->add_option("FILE1", a.file1, Text(Msg::HelpStftFiles))->required();
    stft->add_option("FILE2", a.file2, Text(Msg::HelpStftFiles));
    stft->add_option("--mode", a.mode, Text(Msg::HelpStftMode));
    stft->add_option("--window", a.window, Text(Msg::HelpStftWindow));
    stft->add_option("--length", a.length, Text(Msg::HelpStftLength));
    stft->add_option("--hop", a.hop, Text(Msg::HelpStftHop));
    stft->add_option("--pad", a.padFactor, Text(Msg::HelpStftPad));
    stft->add_option("--seed", a.seed, Text(Msg::HelpStftSeed));
    stft->add_option("--snr", a.snr, Text(Msg::HelpStftSnr));
    stft->add_option("--scale", a.scale, Text(Msg::HelpStftScale));
    // CLI11 refuses a thread count outside 1..kMaxWorkers while parsing, before RunStft runs.
    stft->add_option("-j,--threads", a.nThreads, Text(Msg::HelpThreads))->check(DecimalRange(1, kMaxWorkers));
    stft->add_option("-o,--output", a.output, Text(Msg::HelpStftOut))->required();
    stft->add_option("--recipe", a.recipe, Text(Msg::HelpRecipe));
    stft->add_flag("--force", a.bForce, Text(Msg::HelpForce));
    return stft;
}

int RunStft(const StftArgs& a)
{
    NoticeCollector notices;
    // The first sound's rate turns milliseconds into samples.
    CXWave first;
    if (!first.Open(a.file1)) {
        Error(ReadFailure(a.file1, notices.Take()));
        return kExitFailed;
    }
    std::string error;
    // The lengths are turned into samples at the first sound's rate, which is also the rate the
    // request is checked at.
    const auto request = RequestOf(a, first.GetSampleRate(), error);
    if (!request) {
        Error(error);
        return kExitUsage;
    }
    // The second sound is opened by the reader before its bytes are read for the recipe's digest:
    // a pipe or a device is refused, never read.
    if (CXWave second; !a.file2.empty() && !second.Open(a.file2)) {
        Error(ReadFailure(a.file2, notices.Take()));
        return kExitFailed;
    }
    // Neither output may be an input, nor the two outputs one file.
    FileIdentities inputs;
    // The inputs' identities are recorded so that the output and the recipe can be compared
    // against them.
    inputs.Add(a.file1);
    if (!a.file2.empty())
        inputs.Add(a.file2);
    for (const std::string& out : {a.output, a.recipe}) {
        if (const std::string refusal = SameFileRefusal(inputs, out); !refusal.empty()) {
            Error(refusal);
            return kExitFailed;
        }
    }
    // Resolved paths catch one file under two spellings, such as "a.wav" and "./a.wav".
    if (!a.recipe.empty() && ResolvedPath(a.recipe) == ResolvedPath(a.output)) {
        Error(Text(Msg::OutputTwice, {a.output, a.recipe}));
        return kExitFailed;
    }
    // The sound and its recipe appear together or not at all: both destinations are checked before
    // any work (a folder or a device at a name is no file to replace, --force or not).
    for (const std::string& out : {a.output, a.recipe}) {
        if (!out.empty() && !FolderAccepts(out)) {
            Error(PlaceFailure(PlaceResult::Failed, out));
            return kExitFailed;
        }
    }
    // Existence is checked only after the folder check, so a folder at a name is refused even with
    // --force.
    for (const std::string& out : {a.output, a.recipe}) {
        if (!out.empty() && !a.bForce && FileExists(out)) {
            Error(Text(Msg::OutputExists, {out}));
            return kExitFailed;
        }
    }
    RecipeFile recipeInputs[2];
    // The mode, not whether FILE2 was given, decides how many inputs are digested into the recipe.
    for (int i = 0; i < (StftModeUsesTwoSounds(request->mode) ? 2 : 1); ++i) {
        const std::string& path = i == 0 ? a.file1 : a.file2;
        const auto digest = Sha256OfFile(path);
        std::error_code sizeError;
        // The error_code overload reports failure in sizeError instead of throwing.
        const auto size = std::filesystem::file_size(path, sizeError);
        if (!digest || sizeError) {
            Error(ReadFailure(path, ""));
            return kExitFailed;
        }
        recipeInputs[i] = RecipeFile{path, size, *digest};
    }

    std::string message;
    // ByCaller leaves folder flushing to this function, which flushes only once the sound and its
    // recipe are both in place.
    SynthFileOptions options{FolderFlush::ByCaller, a.bForce};
    options.format = SoundFormatOf(a.output);
    // The old output is kept only when --force may replace it and a recipe follows, so that
    // PutBack can restore it if the recipe cannot be placed.
    KeptFile old(a.output, a.bForce && !a.recipe.empty());
    const StftOutcome outcome = Synthesise(*request, options, notices, message);
    if (outcome.status != StftStatus::Written) {
        Error(message);
        return IsUsageStatus(outcome.status) ? kExitUsage : kExitFailed;
    }
    // The digest of the sound as written goes into the recipe and into the checksum line.
    const auto digest = Sha256OfFile(a.output);
    if (!digest) {
        Error(Text(Msg::CannotReadFile, {a.output}));
        return kExitFailed;
    }
    // Clipping is reported, but the sound is still kept and the command still succeeds.
    if (outcome.nClipped > 0)
        Error(Text(Msg::StftClipped, {std::to_string(outcome.nClipped)}));
    if (!a.recipe.empty()) {
        const PlaceResult written =
            WriteFileAtomically(a.recipe, StftRecipeText(*request, outcome, recipeInputs, *digest, a.recipe), a.bForce);
        if (written != PlaceResult::Placed) {
            // Taken at once, before PutBack's file operations can replace it.
            const int writeError = LastSynthWriteError();
            old.PutBack(); // no sound without its recipe
            Error(PlaceFailure(written, a.recipe, writeError));
            return kExitFailed;
        }
        FlushFolder(FolderHolding(a.recipe));
    }
    FlushFolder(FolderHolding(a.output));
    // The checksum line is the last step, written only once every file is placed and flushed.
    WriteChecksumLine(*digest, a.output);
    return kExitOk;
}

int ReplayStft(const nlohmann::json& json, const std::string& recipePath, const std::string& output, bool bForce)
{
    std::string field;
    auto recipe = StftRecipeFromJson(json, field);
    if (!recipe) {
        Error(Text(Msg::RecipeUnreadable, {recipePath, Text(Msg::RecipeField, {field})}));
        return kExitFailed;
    }
    // A recipe from another version only brings a warning; the replay still runs.
    if (recipe->version != ProgramVersion())
        Error(Text(Msg::OtherVersion, {recipe->version, ProgramVersion()}));
    std::string paths[2];
    // CheckRecipeInputs reports its own refusals and fills paths with the inputs' resolved
    // locations.
    if (!CheckRecipeInputs(recipePath, recipe->inputs, recipe->nInputs, paths))
        return kExitFailed;
    StftRequest request = recipe->request;
    request.path1 = paths[0];
    if (recipe->nInputs == 2)
        request.path2 = paths[1];
    // The replay uses one worker per core (count 0), whatever thread count the recipe's request
    // holds.
    request.nThreads = WorkerCount(0).value_or(1);
    return ReplayAndPlace(output, bForce, recipePath, paths, recipe->nInputs, recipe->output, recipe->nRate,
                          [&](const std::string& target, const SynthFileOptions& options) {
                              // The target comes from ReplayAndPlace, which may differ from the
                              // output the caller named.
                              request.output = target;
                              NoticeCollector notices;
                              ReplayMade made;
                              made.bOk = Synthesise(request, options, notices, made.message).status ==
                                         StftStatus::Written;
                              return made;
                          });
}
