#include "cli/stft_command.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <thread>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "cli/commands.h"
#include "cli/files.h"
#include "cli/jobs.h"
#include "core/messages.h"
#include "core/sha256.h"
#include "core/stft_recipe.h"
#include "core/stft_synthesis.h"
#include "sound/stderr_silencer.h"

namespace {

void Error(const std::string& text)
{
    StderrWriteScope terminal;
    std::cerr << text << "\n";
}

// A bar on a terminal, redrawn at most every percent; nothing when standard error is no terminal.
class ProgressBar {
public:
    ProgressBar() : bTerminal(isatty(STDERR_FILENO) == 1) {}
    ~ProgressBar()
    {
        if (bTerminal && nShown >= 0)
            std::cerr << "\r\033[K" << std::flush;
    }
    bool operator()(int64_t done, int64_t total)
    {
        if (!bTerminal || total <= 0)
            return true;
        const int percent = static_cast<int>(100 * done / total);
        if (percent != nShown) {
            nShown = percent;
            const int filled = percent / 4;
            std::cerr << "\r[" << std::string(static_cast<size_t>(filled), '#')
                      << std::string(static_cast<size_t>(25 - filled), ' ') << "] " << percent << "% "
                      << Text(Msg::StftProgress) << std::flush;
        }
        return true;
    }

private:
    bool bTerminal;
    int nShown = -1;
};

std::optional<uint64_t> WholeUnsigned(const std::string& text)
{
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The request of args, with its lengths in samples at rate; nothing (with the text) for a word
// that means nothing.
std::optional<StftRequest> RequestOf(const StftArgs& a, uint32_t rate, std::string& error)
{
    StftRequest r;
    const auto mode = StftModeFromName(a.mode);
    if (!mode) {
        error = Text(Msg::StftBadMode, {a.mode});
        return std::nullopt;
    }
    r.mode = *mode;
    if (StftModeUsesTwoSounds(r.mode) != !a.file2.empty()) {
        error = Text(StftModeUsesTwoSounds(r.mode) ? Msg::StftTwoSounds : Msg::StftOneSound, {a.mode});
        return std::nullopt;
    }
    const auto window = ParseWindowSpec(a.window);
    if (!window) {
        error = Text(Msg::StftBadWindow, {a.window});
        return std::nullopt;
    }
    r.window = *window;
    const auto L = ParseStftLength(a.length, rate);
    if (!L) {
        error = Text(Msg::StftBadLengthText, {a.length});
        return std::nullopt;
    }
    r.L = *L;
    const auto H = ParseStftHop(a.hop, r.L);
    if (!H || *H > r.L) {
        error = Text(Msg::StftBadHop, {std::to_string(r.L), a.hop});
        return std::nullopt;
    }
    r.H = *H;
    r.padFactor = a.padFactor;
    const auto seed = WholeUnsigned(a.seed);
    if (!seed) {
        error = Text(Msg::BadValue, {a.seed, "--seed"});
        return std::nullopt;
    }
    r.seed = *seed;
    if (!a.snr.empty()) {
        double snr = 0.0;
        const auto [end, parseError] = std::from_chars(a.snr.data(), a.snr.data() + a.snr.size(), snr);
        if (parseError != std::errc() || end != a.snr.data() + a.snr.size() || !std::isfinite(snr)) {
            error = Text(Msg::StftBadSnr, {a.snr});
            return std::nullopt;
        }
        r.snrDb = snr;
    }
    const auto scale = StftScaleFromName(a.scale);
    if (!scale) {
        error = Text(Msg::StftBadScale, {a.scale});
        return std::nullopt;
    }
    r.scale = *scale;
    r.nThreads = a.nThreads > 0 ? a.nThreads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    r.path1 = a.file1;
    r.path2 = a.file2;
    r.output = a.output;
    const StftStatus parameters = CheckStftParameters(r);
    if (parameters != StftStatus::Written) {
        error = StftStatusText(parameters, r);
        return std::nullopt;
    }
    return r;
}

// Whether a status says the request itself is wrong (a usage error) rather than a file.
bool IsUsageStatus(StftStatus status)
{
    return status == StftStatus::BadLength || status == StftStatus::BadHop || status == StftStatus::BadPadding ||
           status == StftStatus::BadParameter || status == StftStatus::BadSnr || status == StftStatus::NoOverlap;
}

// Runs request into its output; the outcome's text (reader's reasons included) in message.
StftOutcome Synthesise(const StftRequest& request, const SynthFileOptions& options, NoticeCollector& notices,
                       std::string& message)
{
    ProgressBar bar;
    notices.Take();
    const StftOutcome outcome =
        RunStftSynthesis(request, options, [&](int64_t done, int64_t total) { return bar(done, total); });
    const std::string read = notices.Take();
    if (outcome.status == StftStatus::CannotOpen) {
        message = read;
    } else if (outcome.status != StftStatus::Written) {
        CXWave sound;
        sound.bShowMessages = false;
        message = StftStatusText(outcome.status, request, sound.Open(request.path1) ? sound.GetSampleCount() : 0);
    }
    return outcome;
}

} // namespace

CLI::App* AddStftCommand(CLI::App& app, StftArgs& a)
{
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
    stft->add_option("-j,--threads", a.nThreads, Text(Msg::HelpThreads))->check(CLI::PositiveNumber);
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
        const std::string text = notices.Take();
        Error(text.empty() ? Text(Msg::CannotReadFile, {a.file1}) : text);
        return kExitFailed;
    }
    std::string error;
    const auto request = RequestOf(a, first.GetSampleRate(), error);
    if (!request) {
        Error(error);
        return kExitUsage;
    }
    // Neither output may be an input, nor the two outputs one file.
    FileIdentities inputs;
    inputs.Add(a.file1);
    if (!a.file2.empty())
        inputs.Add(a.file2);
    for (const std::string& out : {a.output, a.recipe}) {
        if (const std::string refusal = SameFileRefusal(inputs, out); !refusal.empty()) {
            Error(refusal);
            return kExitFailed;
        }
    }
    if (!a.recipe.empty() && ResolvedPath(a.recipe) == ResolvedPath(a.output)) {
        Error(Text(Msg::OutputTwice, {a.output, a.recipe}));
        return kExitFailed;
    }
    for (const std::string& out : {a.output, a.recipe}) {
        if (!out.empty() && !a.bForce && FileExists(out)) {
            Error(Text(Msg::OutputExists, {out}));
            return kExitFailed;
        }
    }
    // The sound and its recipe appear together or not at all.
    if (!a.recipe.empty() && !FolderAccepts(a.recipe)) {
        Error(Text(Msg::CannotWriteFile, {a.recipe}));
        return kExitFailed;
    }
    StftRecipe recipe;
    recipe.nInputs = StftModeUsesTwoSounds(request->mode) ? 2 : 1;
    for (int i = 0; i < recipe.nInputs; ++i) {
        const std::string& path = i == 0 ? a.file1 : a.file2;
        const auto digest = Sha256OfFile(path);
        std::error_code sizeError;
        const auto size = std::filesystem::file_size(path, sizeError);
        if (!digest || sizeError) {
            Error(Text(Msg::CannotReadFile, {path}));
            return kExitFailed;
        }
        recipe.inputs[i] = RecipeFile{path, size, *digest};
    }

    std::string message;
    SynthFileOptions options{FolderFlush::ByCaller, a.bForce};
    options.format = SoundFormatOf(a.output);
    const StftOutcome outcome = Synthesise(*request, options, notices, message);
    if (outcome.status != StftStatus::Written) {
        Error(message);
        return IsUsageStatus(outcome.status) ? kExitUsage : kExitFailed;
    }
    const auto digest = Sha256OfFile(a.output);
    if (!digest) {
        Error(Text(Msg::CannotReadFile, {a.output}));
        return kExitFailed;
    }
    if (outcome.nClipped > 0)
        Error(Text(Msg::StftClipped, {std::to_string(outcome.nClipped)}));
    if (!a.recipe.empty()) {
        // Paths relative to the recipe's folder, so that a folder of sounds and recipes can move.
        const std::string folder = FolderOfPath(a.recipe);
        recipe.version = ProgramVersion();
        recipe.request = *request;
        for (int i = 0; i < recipe.nInputs; ++i)
            recipe.inputs[i].path = RelativeTo(folder, recipe.inputs[i].path);
        recipe.M = outcome.M;
        recipe.nRate = outcome.nRate;
        recipe.nClipped = outcome.nClipped;
        recipe.output = RecipeFile{RelativeTo(folder, a.output), FileSize(a.output), *digest};
        const PlaceResult written =
            WriteFileAtomically(a.recipe, StftRecipeToJson(recipe).dump(2) + "\n", a.bForce);
        if (written != PlaceResult::Placed) {
            RemovePlaced(a.output); // no sound without its recipe
            Error(written == PlaceResult::Exists ? Text(Msg::OutputExists, {a.recipe})
                                                 : Text(Msg::CannotWriteFile, {a.recipe}));
            return kExitFailed;
        }
        FlushFolder(FolderHolding(a.recipe));
    }
    FlushFolder(FolderHolding(a.output));
    std::cout << *digest << "  " << a.output << "\n";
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
    if (recipe->version != ProgramVersion())
        Error(Text(Msg::OtherVersion, {recipe->version, ProgramVersion()}));
    const std::string folder = FolderOfPath(recipePath);
    for (int i = 0; i < recipe->nInputs; ++i) {
        const RecipeFile& expected = recipe->inputs[i];
        const std::string path = ResolveFrom(folder, expected.path);
        (i == 0 ? recipe->request.path1 : recipe->request.path2) = path;
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        const auto digest = error ? std::nullopt : Sha256OfFile(path);
        if (!digest) {
            Error(Text(Msg::CannotReadFile, {path}));
            return kExitFailed;
        }
        if (size != expected.nSize) {
            Error(Text(Msg::InputSizeChanged, {path, std::to_string(size), std::to_string(expected.nSize)}));
            return kExitFailed;
        }
        if (*digest != expected.sha256) {
            Error(Text(Msg::InputChanged, {path, *digest, expected.sha256}));
            return kExitFailed;
        }
    }
    if (!output.empty() && !bForce && FileExists(output)) {
        Error(Text(Msg::OutputExists, {output}));
        return kExitFailed;
    }
    if (const std::string refusal =
            ReplayOutputRefusal(output, {recipePath, recipe->request.path1, recipe->request.path2});
        !refusal.empty()) {
        Error(refusal);
        return kExitFailed;
    }
    // Made as the writer's temporary and placed only when its digest is the recipe's.
    const bool bCheckOnly = output.empty();
    StftRequest request = recipe->request;
    request.nThreads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    request.output = bCheckOnly ? (std::filesystem::temp_directory_path() /
                                   ("trevask-replay-" + std::to_string(getpid()) + ".wav"))
                                      .string()
                                : output;
    std::string digest;
    SynthFileOptions options{FolderFlush::ByCaller, !bCheckOnly && bForce};
    options.format = SoundFormatOf(recipe->output.path); // the recipe's file, whatever -o is named
    options.check = [&](const std::vector<uint8_t>& bytes) {
        digest = Sha256OfBytes(bytes.data(), bytes.size());
        return !bCheckOnly && digest == recipe->output.sha256;
    };
    NoticeCollector notices;
    std::string message;
    const StftOutcome outcome = Synthesise(request, options, notices, message);
    if (digest.empty()) {
        Error(message);
        return kExitFailed;
    }
    if (digest != recipe->output.sha256) {
        Error(Text(Msg::OutputDiffers, {digest, recipe->output.sha256}));
        return kExitFailed;
    }
    if (!bCheckOnly) {
        if (outcome.status != StftStatus::Written) {
            Error(message);
            return kExitFailed;
        }
        FlushFolder(FolderHolding(output));
        std::cout << digest << "  " << output << "\n";
    }
    Error(Text(Msg::ReplayMatches));
    return kExitOk;
}
