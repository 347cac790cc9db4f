// The words of a short-time synthesis as people type them (window "kaiser:8.6", length "32ms" or
// "1024", hop "1/4" or "256"), and its recipe: how a file was made, enough to check it and to make
// it again bit for bit. Stored as JSON:
//   {"program": "trevask-cli", "version": "1.0.0", "kind": "stft",
//    "inputs": [{"path", "size", "sha256"}, ...],   one or two, paths relative to the recipe
//    "mode": "swap", "window": {"shape": "hann", "param": 0}, "length": 1536, "hop": 384,
//    "pad": 1, "transform": 2048, "seed": 0, "snr_db": null, "scale": "peak", "rate": 48000,
//    "clipped": 0, "output": {"path", "size", "sha256"}}
// The number of threads is not part of a recipe: it changes nothing in the output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/recipe.h"
#include "core/stft_settings.h"
#include "core/stft_synthesis.h"

// A seed from its decimal digits, 0 .. 2^64 - 1; nothing for any other text.
std::optional<uint64_t> ParseStftSeed(std::string_view text);

// The words of a request as a user types them, whether as trevask-cli stft's options or as the
// fields of a batch job: one set of rules and messages for both.
struct StftWords {
    std::string mode = "swap";
    std::string window = "hann";
    std::string length = StftMillisecondsText(kStftDefaultLengthMs);
    std::string hop = "1/4";
    std::string pad = "1";
    std::string seed = "0";
    std::string snr; // "": no noise
    std::string scale = "peak";
};

// The request the words name for one sound or two (bTwoSounds: a second sound is given), its
// lengths in samples at rate; paths, output and threads are left as they are. rate 0 stands for a
// sound not yet opened: a length in milliseconds is then checked as a text and its value left 0,
// and everything that needs no length in samples is checked all the same. Nothing, with the
// reason in the program's language in error, for a word that means nothing or a value out of
// range (the first in the order of the fields). A message names a field as prefix and its name
// ("--" and "seed" for an option, "" and "seed" for a jobs file's column).
std::optional<StftRequest> StftRequestFromWords(const StftWords& words, bool bTwoSounds, uint32_t rate,
                                                std::string_view prefix, std::string& error);

struct StftRecipe {
    std::string version;
    int nInputs = 1;
    RecipeFile inputs[2];
    StftRequest request; // paths are those of inputs and output; nThreads is not recorded
    int M = 0;
    uint32_t nRate = 0;
    int64_t nClipped = 0;
    RecipeFile output;
};

// Whether json is a short-time synthesis's recipe (its "kind" is "stft").
bool IsStftRecipe(const nlohmann::json& json);
nlohmann::json StftRecipeToJson(const StftRecipe& recipe);
// The recipe in json; on a missing or malformed field, nothing, with the field's name in error.
std::optional<StftRecipe> StftRecipeFromJson(const nlohmann::json& json, std::string& error);
