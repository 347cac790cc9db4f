// The trevask-cli command that makes a given synthesis, and the pieces of its arguments: a file
// with its window position ("FILE@POS") and the source words of the two spectra.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/mixing.h"

// Everything one synthesis needs: the two files and the first frame of each window, N, the mixing
// choices and the output path.
struct SynthRequest {
    std::string path1;
    int32_t nPos1 = 0;
    std::string path2;
    int32_t nPos2 = 0;
    int N = 1024;
    MixSettings mix;
    std::string output;
};

// A word for the POSIX shell: unchanged when it holds only characters the shell takes literally,
// else in single quotes (a quote inside written as '\'').
std::string ShellQuote(std::string_view word);

// "trevask-cli synth FILE1@POS1 FILE2@POS2 --n N --ampl A --phase P [--k=K] [--invert] -o OUT",
// each word quoted for the shell; k is written so that it reads back to the same bits and left out
// when it is +0.
std::string SynthCommandLine(const SynthRequest& request);

// "FILE@POS": the path before the last '@' and the frame after it, when what follows that '@' is
// all decimal digits; otherwise the whole text is the path and the position is 0 (so a file whose
// name ends in "@digits" is written "name@digits@0"). Nothing when the position exceeds 2^31 - 1.
struct FileAtPos {
    std::string path;
    int32_t nPos = 0;
};
std::optional<FileAtPos> SplitFileAtPos(std::string_view arg);

// Source words: amplitude "1", "2", "flat" (0); phase "1", "2", "zero" (0).
std::optional<int> ParseAmplSource(std::string_view word);
std::optional<int> ParsePhaseSource(std::string_view word);
const char* AmplSourceWord(int nSource);
const char* PhaseSourceWord(int nSource);
