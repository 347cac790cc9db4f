// A whole sound file as the values the analysis reads: one value per frame, the mean of its
// channels on the signed 16-bit scale (sound/frame_values.h), for the measures that compare whole
// sounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SoundValues {
    std::vector<float> values;
    uint32_t nRate = 0;
};

// The values of the sound at path; false with the reader's reason (in the program's language) in
// error when it does not open.
bool ReadSoundValues(const std::string& path, SoundValues& sound, std::string& error);
