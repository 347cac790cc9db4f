// The recipe of a synthesised file: how it was made, with enough to check and to make it again bit
// for bit. Stored as JSON:
//   {"program": "trevask-cli", "version": "1.0.0",
//    "inputs": [{"path": ..., "size": bytes, "sha256": ..., "position": frame}, {...}],
//    "n": 1024, "amplitude": "1"|"2"|"flat", "phase": "1"|"2"|"zero",
//    "k": {"text": "0.25", "bits": "0x3e800000"}, "invert": false, "rate": 22050,
//    "output": {"path": ..., "size": bytes, "sha256": ...},
//    "command": "trevask-cli synth ..."}
// k's bits (the single-precision value, hexadecimal) are what a replay uses; the text is as typed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/synth_request.h"

struct RecipeFile {
    std::string path;
    uint64_t nSize = 0;
    std::string sha256;
};

struct Recipe {
    std::string version;      // of the program that wrote it
    RecipeFile inputs[2];
    SynthRequest request;     // paths, positions, N, mixing choices, output path
    std::string kText;        // k as typed
    uint32_t nRate = 0;       // the output's sample rate
    RecipeFile output;
};

// This program's version.
const char* ProgramVersion();

nlohmann::json RecipeToJson(const Recipe& recipe);

// value as a T when it is a JSON integer (not 4096.0, not 2000.5) within T's range; else nothing.
template <typename T>
std::optional<T> WholeNumberOf(const nlohmann::json& value);

// One file of a recipe as {"path", "size", "sha256"}, and back: false (with error = where + the
// field's name) for a missing or malformed field.
nlohmann::json RecipeFileToJson(const RecipeFile& file);
bool RecipeFileFromJson(const nlohmann::json& object, RecipeFile& file, std::string& error, const std::string& where);
// The recipe in json; on a missing or malformed field, nothing, with the field's name in error.
// request.mix.fPhaseFactor comes from k's bits; request paths are those of inputs and output.
// Integers must be written as integers, N must be a transform size, and k's text must read back
// to k's bits.
std::optional<Recipe> RecipeFromJson(const nlohmann::json& json, std::string& error);
