// The two steps every recipe's replay takes, whatever kind of synthesis made the file: the inputs
// the recipe names are found from its folder and must be the very files it was made from; then the
// file is made again as the writer's temporary and takes its name only when its digest is the
// recipe's. Messages go to standard error.
#pragma once

#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "core/recipe.h"
#include "sound/synth_writer.h"

// Each of the nInputs inputs resolved from the folder of recipePath into paths[i] and checked
// against its size and digest; false (the first fault shown) when one cannot be read or differs.
bool CheckRecipeInputs(const std::string& recipePath, const RecipeFile* inputs, int nInputs, std::string* paths);

// What making the file again gave: whether it was written and placed, and the reason when not.
struct ReplayMade {
    bool bOk = false;
    std::string message;
};
// Makes the file at target with options (whose check decides the placing).
using MakeReplayFile = std::function<ReplayMade(const std::string& target, const SynthFileOptions& options)>;

// The sample rate a WAV or FLAC file's bytes declare; 0 when they declare none.
uint32_t SampleRateOfBytes(const std::vector<uint8_t>& bytes);

// Makes the file again through make, in the format of the recipe's file (expected.path's extension,
// whatever output is named), and compares its digest with expected's, and its size and sample rate
// with expected's size and nRate (a recipe edited in those fields is refused, naming the field). Without output the file is
// only checked (made in the temporary folder and never placed); with output it is placed there when
// it matches (over an existing file only with bForce), and never over the recipe or one of the
// nInputs inputs (paths). When only checked, the recipe's own output (expected.path, from the
// recipe's folder) is compared too: missing or different, it is named and the status is a failure.
// The exit status.
int ReplayAndPlace(const std::string& output, bool bForce, const std::string& recipePath, const std::string* paths,
                   int nInputs, const RecipeFile& expected, uint32_t nRate, const MakeReplayFile& make);
