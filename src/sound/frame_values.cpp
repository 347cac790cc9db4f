/*
 * Turns the stored sample bytes of a frame into one float on the signed 16-bit scale.
 * ClassifySampleFormat reduces a format record, including an extensible record's GUID, to a
 * FrameLayout. The template ValueOf decodes one sample of a kind fixed at compile time, MeanOf and
 * MeansOf average the channels, and WithKind turns the SampleKind held at run time into that
 * template argument, so the loops do not branch on kind per sample. SampleValue, FrameValue and
 * FrameValues all go through ValueOf and MeanOf, and ChannelMean repeats MeanOf's sum, divide and
 * rounding.
 */
#include "sound/frame_values.h"

#include <cstring>

#include "sound/riff.h"

namespace {

// The last 14 bytes of the sub-format GUID of every format whose plain tag takes its first two
// bytes (KSDATAFORMAT_SUBTYPE_PCM, _IEEE_FLOAT, _ALAW, _MULAW).
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Float samples beyond this many full scales are held there.
constexpr double kFloatLimit = 1024.0;

double FloatToScale(double v)
{
    // NaN then satisfies neither comparison below and gives 0.0, while infinities clamp to +-1024
    // * 32768 = +-33554432.
    if (!(v >= -kFloatLimit && v <= kFloatLimit)) // also true for NaN
        return v > kFloatLimit ? kFloatLimit * 32768.0 : v < -kFloatLimit ? -kFloatLimit * 32768.0 : 0.0;
    return v * 32768.0;
}

} // namespace

FrameLayout ClassifySampleFormat(uint16_t wFormatTag, uint16_t nChannels, uint16_t nBlockAlign,
                                 uint16_t wBitsPerSample, const uint8_t* subFormat)
{
    uint16_t tag = wFormatTag;
    if (tag == kWaveTagExtensible) {
        // The GUID's last 14 bytes must match the table; its first two bytes, read little-endian,
        // then stand in for the plain tag.
        if (!subFormat || std::memcmp(subFormat + 2, kSubFormatTail, sizeof kSubFormatTail) != 0)
            return {};
        tag = ReadLE16(subFormat);
    }
    const int bits = wBitsPerSample;
    SampleKind kind = SampleKind::None;
    switch (tag) {
    case kWaveTagPcm:
        kind = bits == 8    ? SampleKind::Unsigned8
               : bits == 16 ? SampleKind::Int16
               : bits == 24 ? SampleKind::Int24
               : bits == 32 ? SampleKind::Int32
                            : SampleKind::None;
        break;
    case kWaveTagFloat:
        kind = bits == 32 ? SampleKind::Float32 : bits == 64 ? SampleKind::Float64 : SampleKind::None;
        break;
    case kWaveTagMuLaw:
        kind = bits == 8 ? SampleKind::MuLaw : SampleKind::None;
        break;
    case kWaveTagALaw:
        kind = bits == 8 ? SampleKind::ALaw : SampleKind::None;
        break;
    default:
        break;
    }
    // The samples must fit in nBlockAlign: 24-bit stereo needs 6 bytes, so an alignment of 8 is
    // accepted with 2 bytes of padding.
    const int bytes = bits / 8;
    if (kind == SampleKind::None || nChannels == 0 || int64_t{nChannels} * bytes > nBlockAlign)
        return {};
    return FrameLayout{kind, nChannels, bytes};
}

int16_t MuLawToLinear(uint8_t code)
{
    // The complement of the code holds sign, 3-bit segment and 4-bit step; the magnitude is
    // ((step << 3) + 0x84) << segment, less the bias 0x84.
    const uint8_t u = static_cast<uint8_t>(~code);
    const int segment = (u >> 4) & 0x07;
    // For example, code 0x00 gives u 0xFF, segment 7 and step 15: (120 + 132) << 7 - 132 = 32124,
    // and the sign bit makes it -32124.
    const int magnitude = ((((u & 0x0F) << 3) + 0x84) << segment) - 0x84;
    return static_cast<int16_t>((u & 0x80) ? -magnitude : magnitude);
}

int16_t ALawToLinear(uint8_t code)
{
    // Even bits are inverted in storage. Segment 0 is linear; segment s > 0 carries the implicit
    // leading one. The step's midpoint is returned (+8 before scaling by the segment).
    const uint8_t a = static_cast<uint8_t>(code ^ 0x55);
    const int segment = (a >> 4) & 0x07;
    int magnitude = (a & 0x0F) << 4;
    if (segment == 0)
        magnitude += 8;
    else
        magnitude = (magnitude + 0x108) << (segment - 1);
    // In A-law a set bit 7 means positive, the opposite of mu-law above.
    return static_cast<int16_t>((a & 0x80) ? magnitude : -magnitude);
}

namespace {

template <SampleKind K>
double ValueOf(const uint8_t* p)
{
    if constexpr (K == SampleKind::Unsigned8) {
        // 0 maps to -32768, 128 to 0 and 255 to 32512.
        return (int32_t{p[0]} - 128) * 256;
    } else if constexpr (K == SampleKind::Int16) {
        return static_cast<int16_t>(ReadLE16(p));
    } else if constexpr (K == SampleKind::Int24) {
        // The three bytes go into the top of a 32-bit word, so the cast sign-extends, and dividing
        // by 256 gives the 24-bit value. A further divide by 256.0 brings it to the 16-bit scale:
        // bytes 00 00 80 give -8388608, then -32768.0.
        const int32_t v = static_cast<int32_t>((uint32_t{p[0]} << 8) | (uint32_t{p[1]} << 16) |
                                               (uint32_t{p[2]} << 24)) /
                          256;
        return v / 256.0;
    } else if constexpr (K == SampleKind::Int32) {
        return static_cast<int32_t>(ReadLE32(p)) / 65536.0;
    } else if constexpr (K == SampleKind::Float32) {
        const uint32_t bits = ReadLE32(p);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return FloatToScale(f);
    } else if constexpr (K == SampleKind::Float64) {
        // The 64-bit pattern is assembled from two little-endian halves, low half first.
        const uint64_t bits = uint64_t{ReadLE32(p)} | (uint64_t{ReadLE32(p + 4)} << 32);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return FloatToScale(d);
    } else if constexpr (K == SampleKind::MuLaw) {
        return MuLawToLinear(p[0]);
    } else if constexpr (K == SampleKind::ALaw) {
        return ALawToLinear(p[0]);
    } else {
        return 0.0;
    }
}

template <SampleKind K>
float MeanOf(const FrameLayout& layout, const uint8_t* frame)
{
    // A single channel skips the divide, so its value is the sample itself rounded to float.
    if (layout.nChannels == 1)
        return static_cast<float>(ValueOf<K>(frame));
    double sum = 0.0;
    for (int32_t c = 0; c < layout.nChannels; ++c)
        sum += ValueOf<K>(frame + int64_t{c} * layout.nBytesPerSample);
    return static_cast<float>(sum / layout.nChannels);
}

template <SampleKind K>
void MeansOf(const FrameLayout& layout, const uint8_t* frames, int64_t frameBytes, int64_t count, float* dest)
{
    if (layout.nChannels == 1) {
        // Samples back to back (the usual mono file): a stride known here lets the loop vectorise.
        constexpr int64_t kPacked = K == SampleKind::Int16 ? 2 : K == SampleKind::Float32 ? 4 : 0;
        if (kPacked != 0 && frameBytes == kPacked) {
            for (int64_t i = 0; i < count; ++i)
                dest[i] = static_cast<float>(ValueOf<K>(frames + i * kPacked));
            return;
        }
        for (int64_t i = 0; i < count; ++i)
            dest[i] = static_cast<float>(ValueOf<K>(frames + i * frameBytes));
        return;
    }
    for (int64_t i = 0; i < count; ++i)
        dest[i] = MeanOf<K>(layout, frames + i * frameBytes);
}

// Calls f.template operator()<K>() for the kind K that kind names.
template <typename F>
auto WithKind(SampleKind kind, F&& f)
{
    switch (kind) {
    case SampleKind::Unsigned8:
        return f.template operator()<SampleKind::Unsigned8>();
    case SampleKind::Int16:
        return f.template operator()<SampleKind::Int16>();
    case SampleKind::Int24:
        return f.template operator()<SampleKind::Int24>();
    case SampleKind::Int32:
        return f.template operator()<SampleKind::Int32>();
    case SampleKind::Float32:
        return f.template operator()<SampleKind::Float32>();
    case SampleKind::Float64:
        return f.template operator()<SampleKind::Float64>();
    case SampleKind::MuLaw:
        return f.template operator()<SampleKind::MuLaw>();
    case SampleKind::ALaw:
        return f.template operator()<SampleKind::ALaw>();
    case SampleKind::None:
        break;
    }
    // SampleKind::None reaches the instantiation whose ValueOf returns 0.0.
    return f.template operator()<SampleKind::None>();
}

} // namespace

// The same order of summing, divide and single rounding as MeanOf, so samples held in memory give
// the same values as decoded file bytes.
float ChannelMean(const double* samples, int32_t nChannels)
{
    if (nChannels == 1)
        return static_cast<float>(samples[0]);
    double sum = 0.0;
    for (int32_t c = 0; c < nChannels; ++c)
        sum += samples[c];
    return static_cast<float>(sum / nChannels);
}

double SampleValue(SampleKind kind, const uint8_t* p)
{
    return WithKind(kind, [p]<SampleKind K>() { return ValueOf<K>(p); });
}

float FrameValue(const FrameLayout& layout, const uint8_t* frame)
{
    return WithKind(layout.eKind, [&]<SampleKind K>() { return MeanOf<K>(layout, frame); });
}

void FrameValues(const FrameLayout& layout, const uint8_t* frames, int64_t frameBytes, int64_t count,
                 float* dest)
{
    WithKind(layout.eKind, [&]<SampleKind K>() { MeansOf<K>(layout, frames, frameBytes, count, dest); });
}
