#include "sound/frame_values.h"

#include <cstring>

#include "sound/riff.h"

namespace {

// The last 14 bytes of the sub-format GUID of every format whose plain tag takes its first two
// bytes (KSDATAFORMAT_SUBTYPE_PCM, _IEEE_FLOAT).
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Float samples beyond this many full scales are held there.
constexpr double kFloatLimit = 1024.0;

double FloatToScale(double v)
{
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
    default:
        break;
    }
    const int bytes = bits / 8;
    if (kind == SampleKind::None || nChannels == 0 || int64_t{nChannels} * bytes > nBlockAlign)
        return {};
    return FrameLayout{kind, nChannels, bytes};
}

double SampleValue(SampleKind kind, const uint8_t* p)
{
    switch (kind) {
    case SampleKind::Unsigned8:
        return (int32_t{p[0]} - 128) * 256;
    case SampleKind::Int16:
        return static_cast<int16_t>(ReadLE16(p));
    case SampleKind::Int24: {
        const int32_t v = static_cast<int32_t>((uint32_t{p[0]} << 8) | (uint32_t{p[1]} << 16) |
                                               (uint32_t{p[2]} << 24)) /
                          256;
        return v / 256.0;
    }
    case SampleKind::Int32:
        return static_cast<int32_t>(ReadLE32(p)) / 65536.0;
    case SampleKind::Float32: {
        const uint32_t bits = ReadLE32(p);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return FloatToScale(f);
    }
    case SampleKind::Float64: {
        const uint64_t bits = uint64_t{ReadLE32(p)} | (uint64_t{ReadLE32(p + 4)} << 32);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return FloatToScale(d);
    }
    case SampleKind::None:
        break;
    }
    return 0.0;
}

float FrameValue(const FrameLayout& layout, const uint8_t* frame)
{
    if (layout.nChannels == 1)
        return static_cast<float>(SampleValue(layout.eKind, frame));
    double sum = 0.0;
    for (int32_t c = 0; c < layout.nChannels; ++c)
        sum += SampleValue(layout.eKind, frame + int64_t{c} * layout.nBytesPerSample);
    return static_cast<float>(sum / layout.nChannels);
}
