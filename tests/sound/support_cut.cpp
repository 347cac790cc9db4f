/*
 * Builds short or unfinished 16-bit mono WAVE files from one generated source. CutSource makes the
 * samples, and MakeCut wraps them with Pcm16File. MakeCut then overwrites the RIFF size at byte 4
 * and the data size at byte 40 when the case gives them, and only afterwards cuts the bytes.
 * OpenedCuts lists the cases the reader still opens, each with the whole frames left before the
 * cut.
 */
#include "support_cut.h"

#include <algorithm>

namespace {

// Writes v little-endian over four existing bytes, so at + 4 must not pass b.size(); offsets 4 and
// 40 lie inside the 44-byte header.
void PutLE32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

std::vector<int16_t> CutSource()
{
    std::vector<int16_t> s(kCutSourceFrames);
    for (int i = 0; i < kCutSourceFrames; ++i)
        s[size_t(i)] = static_cast<int16_t>((i * 7919) % 65536 - 32768);
    return s;
}

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

Bytes MakeCut(const CutCase& c)
{
    Bytes b = Pcm16File(CutSource(), 1);
    if (c.riffSize)
        PutLE32(b, 4, *c.riffSize);
    if (c.dataSize)
        PutLE32(b, 40, *c.dataSize);
    // The sizes are written before the cut. Taking the minimum makes an nCut at or past the end
    // keep the whole file.
    b.resize(std::min(b.size(), c.nCut));
    return b;
}

std::vector<CutCase> OpenedCuts()
{
    // Frames are two bytes, so a cut at 44 + 601 bytes leaves 300 whole frames and one stray byte,
    // which counts for nothing.
    return {
        {"JustAfterDataHeader", kCutHeaderBytes, {}, {}, nullptr, 0},
        {"MidFrame", kCutHeaderBytes + 2 * 300 + 1, {}, {}, nullptr, 300},
        {"MidData", kCutHeaderBytes + 2 * 517, {}, {}, nullptr, 517},
        {"LastByteMissing", kCutWholeBytes - 1, {}, {}, nullptr, kCutSourceFrames - 1},
        {"PlaceholderFFFFFFFF", kCutWholeBytes, 0xFFFFFFFF, 0xFFFFFFFF, nullptr, kCutSourceFrames},
        {"Placeholder7FFFFFFF", kCutWholeBytes, 0x7FFFFFFF, 0x7FFFFFFF, nullptr, kCutSourceFrames},
        {"PlaceholderDataOnly", kCutWholeBytes, {}, 0xFFFFFFFF, nullptr, kCutSourceFrames},
        {"PlaceholderRiffOnly", kCutWholeBytes, 0xFFFFFFFF, {}, nullptr, kCutSourceFrames},
        {"PlaceholdersCutMidFrame", kCutHeaderBytes + 2 * 700 + 1, 0xFFFFFFFF, 0xFFFFFFFF, nullptr, 700},
        {"PlaceholdersNoFrames", kCutHeaderBytes, 0x7FFFFFFF, 0x7FFFFFFF, nullptr, 0},
        // The RIFF size was filled in, the data size was not: the data still ends with the file.
        {"PlaceholderDataInsideShorterRiff", kCutWholeBytes, static_cast<uint32_t>(kCutWholeBytes - 8 - 200), 0xFFFFFFFF, nullptr, kCutSourceFrames},
    };
}
