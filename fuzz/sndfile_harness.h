// A hostile-file harness for the files read through libsndfile (FLAC, Ogg, MP3, AIFF, CAF, W64,
// RF64, ...): arbitrary bytes are opened by CXWave's own Open under a name that says FLAC, frame
// ranges and windows are read at positions chosen from the same bytes, and every result is checked:
// the refusal texts, the format record, finite values, zeros outside the frames, and the same
// values from a second object that repeats the same operations. Used by the libFuzzer target
// fuzz_sndfile_reader and by the corpus replay test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Runs one input. Returns an empty string when every check held, otherwise a description of the
// first violated one. Never prints; the texts the reader shows are recorded and checked.
std::string CheckSndfileInput(const uint8_t* data, size_t size);
