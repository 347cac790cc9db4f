// Files cut short or never finished, made from one generated 16-bit mono file: the cut, the sizes
// written over its RIFF and data sizes, and what the reader makes of it. Shared by the reader's
// tests and the playback tests of the same files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "support_wav.h"

// Frames of the generated file, and the bytes before its first frame (RIFF header 12, "fmt "
// chunk 24, "data" header 8).
inline constexpr int kCutSourceFrames = 1000;
inline constexpr size_t kCutHeaderBytes = 44;
inline constexpr size_t kCutWholeBytes = kCutHeaderBytes + 2 * kCutSourceFrames;

// The generated file's samples: a distinct value for every frame, both signs.
std::vector<int16_t> CutSource();

struct CutCase {
    const char* name;
    size_t nCut;                      // bytes kept of the generated file
    std::optional<uint32_t> riffSize; // written over the RIFF size before the cut
    std::optional<uint32_t> dataSize; // written over the data size before the cut
    const char* refusal;              // the text of a refused file, or null when it opens
    int nFrames;                      // frames of an opened file
};
void PrintTo(const CutCase& c, std::ostream* os);

// The generated file with c's sizes written over and cut to c.nCut bytes.
Bytes MakeCut(const CutCase& c);

// Cuts that open, with the whole frames that are there.
std::vector<CutCase> OpenedCuts();
