// FLAC bytes of a mono 16-bit sound, made by libsndfile (libFLAC) in memory: lossless, so decoding
// them gives the samples back exactly. The same samples at the same rate give the same bytes with
// the same libFLAC (its version is in the bytes, and another version may choose other encodings).
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

// True when path names a FLAC file: its name ends in ".flac", in any mix of cases.
bool IsFlacName(const std::string& path);

// The FLAC file of samples[0 .. count) at sampleRate, in bytes; false when libsndfile refuses (a
// rate FLAC cannot carry) or fails.
bool EncodeFlac16Mono(const int16_t* samples, size_t count, uint32_t sampleRate, std::vector<uint8_t>& bytes);
