// A hostile-file harness for the sound file reader and the spectrum analysis: arbitrary bytes are
// opened as a sound file through CXWave's own Open, windows are read and analysed at positions and
// lengths chosen from the same bytes, and every result is checked against what the bytes hold.
// Used by the libFuzzer target and by the corpus replay test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Runs one input. Returns an empty string when every check held, otherwise a description of the
// first violated one. Never prints; the texts the reader shows are recorded and checked.
std::string CheckWaveInput(const uint8_t* data, size_t size);
