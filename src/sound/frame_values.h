// How the stored frames of a sound file become the values the analysis transforms: every frame
// gives one value, the mean of its channels' samples on the signed 16-bit scale. So N values are
// always N frames, bin k of an N-point window always means k * rate / N Hz, and the spectrum
// describes exactly the frames that are played.
#pragma once

#include <cstdint>

// How one stored sample is decoded.
enum class SampleKind {
    None,      // not decodable sample by sample
    Unsigned8, // 8-bit PCM, offset 128
    Int16,
    Int24,
    Int32,
    Float32, // full scale 1.0
    Float64,
    MuLaw, // G.711 mu-law, one byte
    ALaw,  // G.711 A-law, one byte
};

// What a format record says about the frames, for decoding them.
struct FrameLayout {
    SampleKind eKind = SampleKind::None;
    int32_t nChannels = 0;       // >= 1 when eKind is not None
    int32_t nBytesPerSample = 0; // the samples of a frame lie back to back from its first byte
};

// Format tags of the "fmt " chunk (and the first two bytes of an extensible sub-format GUID).
inline constexpr uint16_t kWaveTagPcm = 1;
inline constexpr uint16_t kWaveTagFloat = 3;
inline constexpr uint16_t kWaveTagALaw = 6;
inline constexpr uint16_t kWaveTagMuLaw = 7;
inline constexpr uint16_t kWaveTagExtensible = 0xFFFE;

// The sample kind of a format record: PCM of 8, 16, 24 or 32 bits, float of 32 or 64 bits, mu-law
// or A-law of 8 bits, either as the plain tag or as the sub-format of an extensible record
// (subFormat: its 16-byte GUID, null when the record has none). eKind is None for every other
// encoding, for no channels, and when the channels' samples do not fit in nBlockAlign bytes
// (padding after them is allowed).
FrameLayout ClassifySampleFormat(uint16_t wFormatTag, uint16_t nChannels, uint16_t nBlockAlign,
                                 uint16_t wBitsPerSample, const uint8_t* subFormat);

// One stored sample at p on the signed 16-bit scale, unrounded: 16-bit values unchanged, unsigned
// 8-bit as (v - 128) * 256, 24 and 32 bits divided by 2^8 and 2^16, floats times 32768 (clamped
// to +-1024 full scales, NaN as 0, so any window transforms to finite values), mu-law and A-law by
// the G.711 expansion (+-32124 and +-32256 at full scale). 0 for SampleKind::None.
double SampleValue(SampleKind kind, const uint8_t* p);

// The analysis value of the frame at frame: the mean of its nChannels samples (summed in channel
// order in double precision, divided by the channel count, rounded once to single precision).
// For one channel this is the sample's value itself; for 16-bit stereo exactly (L + R) / 2.
float FrameValue(const FrameLayout& layout, const uint8_t* frame);

// The analysis value of one frame given as its channels' samples on the signed 16-bit scale
// (samples[0 .. nChannels-1], as SampleValue decodes them): the same rule as FrameValue, summed in
// channel order in double precision, divided by the channel count and rounded once to single
// precision; a single sample is rounded to single precision as it is. For callers that hold the
// samples themselves (arrays in memory) rather than a file's bytes.
float ChannelMean(const double* samples, int32_t nChannels);

// FrameValue of count frames that lie frameBytes apart from frames[0], into dest[0 .. count-1]:
// the same values bit for bit, with the sample kind chosen once for the block instead of once per
// sample.
void FrameValues(const FrameLayout& layout, const uint8_t* frames, int64_t frameBytes, int64_t count,
                 float* dest);

// The G.711 expansions of one code byte to the signed 16-bit scale.
int16_t MuLawToLinear(uint8_t code);
int16_t ALawToLinear(uint8_t code);
