// The encoding of an open sound file's samples, as the reader resolved it while opening the file
// (from the format tag, or the sub-format of a WAVE_FORMAT_EXTENSIBLE record), and its name. Only
// the encodings the reader decodes have one.
#pragma once

#include <cstdint>
#include <string>

#include "sound/frame_values.h"

enum class WaveEncoding {
    None, // no file open, or none the reader decodes
    Pcm,
    IeeeFloat,
    MuLaw,
    ALaw,
    ImaAdpcm,
    MsAdpcm,
    Gsm610,
    Mp3, // MPEG layer III
};

struct ResolvedEncoding {
    WaveEncoding eEncoding = WaveEncoding::None;
    bool bExtensible = false; // given as the sub-format of a WAVE_FORMAT_EXTENSIBLE record
};

// The encoding of a file the reader accepts: kind is how its samples are decoded (from
// ClassifySampleFormat), wFormatTag the tag of its format record. A block-compressed file (kind
// None, one of the four block-compressed tags) is named by its tag. eEncoding is None for any other
// pair.
ResolvedEncoding ResolveEncoding(SampleKind kind, uint16_t wFormatTag);

// "PCM", "IEEE float", "mu-law", "A-law", "IMA ADPCM", "MS ADPCM", "GSM 6.10" or "MP3", after
// "extensible " for a sub-format; "" for None.
std::string EncodingName(const ResolvedEncoding& encoding);
