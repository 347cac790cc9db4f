// Writing a mono 16-bit PCM RIFF WAVE file: the 44-byte canonical header ("RIFF", "WAVE", a
// 16-byte "fmt " chunk, "data") followed by the samples, every field little-endian.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace examples {

// The complete file image: 44 + 2 * samples.size() bytes.
std::vector<uint8_t> MonoWav16Bytes(int32_t nSampleRate, const std::vector<int16_t>& samples);

// Writes the file image to a temporary file beside `path` and renames it into place, so an existing
// file is replaced only by a complete one. On failure returns false and sets `error`; no temporary
// file is left behind.
bool WriteMonoWav16(const std::filesystem::path& path, int32_t nSampleRate,
                    const std::vector<int16_t>& samples, std::string& error);

} // namespace examples
