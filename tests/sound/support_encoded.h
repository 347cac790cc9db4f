// Fixtures in the encodings other tools write: a 16-bit source made here is encoded by sox (mu-law,
// A-law, IMA ADPCM, MS ADPCM, GSM 6.10, MP3), at test time, and each fixture comes with its
// reference frames: sox's own decoding for mu-law and A-law, libsndfile's reading of the file by
// path for the block-compressed encodings.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support_wav.h"

struct EncodedCase {
    const char* name;
    const char* encoding; // sox's -e name, or "mp3"
    uint16_t nChannels;
    bool bExtensible; // mu-law and A-law only: the same bytes behind an extensible format record
};
void PrintTo(const EncodedCase& c, std::ostream* os);

// Every encoding, mono and stereo (GSM 6.10 in WAV is mono only), and three-channel extensible
// mu-law and A-law.
const std::vector<EncodedCase>& EncodedCases();

struct EncodedFixture {
    std::string path;
    int32_t nChannels = 0;
    int64_t nFrames = 0;            // frames of sound the file holds
    std::vector<int16_t> reference; // interleaved decoded samples of at least nFrames frames
    uint64_t nDataOffset = 0;       // the data chunk
    uint32_t nDataSize = 0;
};

// Sound made here: 4000 frames at 8000 Hz, a different tone in each channel plus a little noise.
inline constexpr int32_t kEncodedSourceFrames = 4000;

// Encodes the source into dir (name: the file name) and reads its reference. Fails the current
// test (and returns a fixture with no path) when sox or the decoding fails.
EncodedFixture MakeEncodedFixture(const EncodedCase& c, const TempDir& dir, const std::string& name);

// The data chunk of a RIFF WAVE file held in memory: offset and size (0, 0 when there is none).
void FindDataChunk(const Bytes& file, uint64_t& offset, uint32_t& size);

// The analysis value of frame f of interleaved reference samples: the mean of its channels.
float ReferenceFrameValue(const std::vector<int16_t>& reference, int32_t channels, int64_t f);
