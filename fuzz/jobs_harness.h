// The checks a hostile jobs file or recipe must pass: whatever the bytes, the readers return a value
// or a message and never throw, crash or hang. The first byte chooses the reader: 0 a CSV jobs file,
// 1 a JSON jobs file, 2 a recipe (synth or short-time); the rest is the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// "" when every check holds, else what failed.
std::string CheckJobsInput(const uint8_t* data, size_t size);
