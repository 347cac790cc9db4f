#include "cli/replay_steps.h"

#include <filesystem>
#include <iostream>
#include <optional>

#include <unistd.h>

#include "cli/commands.h"
#include "cli/files.h"
#include "core/messages.h"
#include "core/sha256.h"
#include "sound/stderr_silencer.h"

namespace {

void Error(const std::string& text)
{
    StderrWriteScope terminal;
    std::cerr << text << "\n";
}

} // namespace

bool CheckRecipeInputs(const std::string& recipePath, const RecipeFile* inputs, int nInputs, std::string* paths)
{
    const std::string folder = FolderOfPath(recipePath);
    for (int i = 0; i < nInputs; ++i) {
        const RecipeFile& expected = inputs[i];
        const std::string path = ResolveFrom(folder, expected.path);
        paths[i] = path;
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        const auto digest = error ? std::nullopt : Sha256OfFile(path);
        if (!digest) {
            Error(Text(Msg::CannotReadFile, {path}));
            return false;
        }
        if (size != expected.nSize) {
            Error(Text(Msg::InputSizeChanged, {path, std::to_string(size), std::to_string(expected.nSize)}));
            return false;
        }
        if (*digest != expected.sha256) {
            Error(Text(Msg::InputChanged, {path, *digest, expected.sha256}));
            return false;
        }
    }
    return true;
}

int ReplayAndPlace(const std::string& output, bool bForce, const std::string& recipePath, const std::string* paths,
                   int nInputs, const RecipeFile& expected, const MakeReplayFile& make)
{
    const std::string& expectedSha256 = expected.sha256;
    if (!output.empty() && !bForce && FileExists(output)) {
        Error(Text(Msg::OutputExists, {output}));
        return kExitFailed;
    }
    if (const std::string refusal =
            ReplayOutputRefusal(output, {recipePath, paths[0], nInputs > 1 ? paths[1] : std::string()});
        !refusal.empty()) {
        Error(refusal);
        return kExitFailed;
    }
    // Only checked: made in the temporary folder, and the check refuses to place it.
    const bool bCheckOnly = output.empty();
    const std::string target =
        bCheckOnly ? (std::filesystem::temp_directory_path() / ("trevask-replay-" + std::to_string(getpid()) + ".wav"))
                         .string()
                   : output;
    std::string digest;
    SynthFileOptions options{FolderFlush::ByCaller, !bCheckOnly && bForce};
    options.format = SoundFormatOf(expected.path); // the recipe's file, whatever -o is named
    options.check = [&](const std::vector<uint8_t>& bytes) {
        digest = Sha256OfBytes(bytes.data(), bytes.size());
        return !bCheckOnly && digest == expectedSha256;
    };
    const ReplayMade made = make(target, options);
    if (digest.empty()) {
        Error(made.message);
        return kExitFailed;
    }
    if (digest != expectedSha256) {
        Error(Text(Msg::OutputDiffers, {digest, expectedSha256}));
        return kExitFailed;
    }
    if (!bCheckOnly) {
        if (!made.bOk) {
            Error(made.message);
            return kExitFailed;
        }
        FlushFolder(FolderHolding(output));
        std::cout << digest << "  " << output << "\n";
    }
    Error(Text(Msg::ReplayMatches));
    return kExitOk;
}
