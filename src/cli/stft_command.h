// trevask-cli stft: the whole-sound short-time synthesis, its recipe, and the replay of such a
// recipe. The words of its options and the synthesis itself are the core's (core/stft_recipe.h,
// core/stft_synthesis.h); this file turns arguments into a request and outcomes into texts.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/recipe.h"
#include "core/stft_synthesis.h"

namespace CLI {
class App;
}

struct StftArgs {
    std::string file1, file2;
    std::string mode = "swap";
    std::string window = StftSettingsWords{}.window;
    std::string length = StftSettingsWords{}.length;
    std::string hop = StftSettingsWords{}.hop;
    int padFactor = 1;
    std::string seed = "0";
    std::string snr; // empty: no noise
    std::string scale = "peak";
    int nThreads = 0; // 0: one per core
    std::string output, recipe;
    bool bForce = false;
};

// Adds the "stft" sub-command with its options, bound to args.
CLI::App* AddStftCommand(CLI::App& app, StftArgs& args);

// Runs it; the exit status. A usage error (a word that means nothing) is 2, before any file is read.
int RunStft(const StftArgs& args);

// The recipe of a finished synthesis, as the text written at recipePath: the inputs as described
// before the synthesis read them (one, or two for a mode of two sounds), every parameter, and the
// output with its digest; paths relative to the recipe's folder, so that a folder of sounds and
// recipes can move. The command and a batch job write it alike.
std::string StftRecipeText(const StftRequest& request, const StftOutcome& outcome, const RecipeFile* inputs,
                           const std::string& outputSha256, const std::string& recipePath);

// Replays a short-time synthesis's recipe read from recipePath: checks the inputs' digests, makes
// the file again and compares its digest; with output, places it there. The exit status.
int ReplayStft(const nlohmann::json& recipe, const std::string& recipePath, const std::string& output, bool bForce);
