// A small RIFF chunk layer over plain file I/O: the descend / ascend / create-chunk model with the
// result codes callers rely on.
#pragma once

#include <cstdint>

// Result codes of the chunk layer (0 is success).
inline constexpr uint32_t kRiffErrCannotWrite = 262;
inline constexpr uint32_t kRiffErrCannotSeek = 263;
inline constexpr uint32_t kRiffErrChunkNotFound = 265;

// Four-character code, first letter in the low byte (as stored in the file).
constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(a)) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(d)) << 24);
}

// One chunk's record: id, data size, form type (RIFF/LIST only), file offset of the first data
// byte, flags.
struct ChunkInfo {
    uint32_t ckid = 0;
    uint32_t cksize = 0;
    uint32_t fccType = 0;
    uint32_t dwDataOffset = 0;
    uint32_t dwFlags = 0;
};
