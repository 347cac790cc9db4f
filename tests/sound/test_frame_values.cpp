// The block decoding of frame values that the analysis uses gives, for every sample kind and
// channel count, exactly the values of decoding frame by frame, including floats out of range,
// infinities and NaNs, and frames with padding after their samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "sound/frame_values.h"

namespace {

struct KindCase {
    const char* name;
    SampleKind kind;
    int32_t nBytes;
};

const KindCase kKinds[] = {
    {"Unsigned8", SampleKind::Unsigned8, 1}, {"Int16", SampleKind::Int16, 2},
    {"Int24", SampleKind::Int24, 3},         {"Int32", SampleKind::Int32, 4},
    {"Float32", SampleKind::Float32, 4},     {"Float64", SampleKind::Float64, 8},
    {"MuLaw", SampleKind::MuLaw, 1},         {"ALaw", SampleKind::ALaw, 1},
    {"None", SampleKind::None, 2},
};

// Random bytes, with some samples replaced by the special float values of their kind.
std::vector<uint8_t> Frames(const KindCase& k, int64_t frameBytes, int64_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(static_cast<size_t>(frameBytes * count));
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    const double specials[] = {1e30, -1e30, 1024.0, -1024.0,   1024.5,     1.0,
                               -1.0, 0.0,   -0.0,   1.0 / 0.0, -1.0 / 0.0, 0.0 / 0.0};
    for (int64_t f = 0; f < count; f += 7) {
        uint8_t* p = bytes.data() + f * frameBytes;
        const double v = specials[static_cast<size_t>(f / 7) % std::size(specials)];
        if (k.kind == SampleKind::Float32) {
            const float x = static_cast<float>(v);
            std::memcpy(p, &x, 4);
        } else if (k.kind == SampleKind::Float64) {
            std::memcpy(p, &v, 8);
        }
    }
    return bytes;
}

TEST(FrameValues, BlockDecodingEqualsFrameByFrameForEveryKindAndChannelCount)
{
    for (const KindCase& k : kKinds) {
        for (const int32_t channels : {1, 2, 3, 6}) {
            for (const int32_t padding : {0, 3}) {
                SCOPED_TRACE(std::string(k.name) + " channels " + std::to_string(channels) +
                             " padding " + std::to_string(padding));
                const FrameLayout layout{k.kind, channels, k.nBytes};
                const int64_t frameBytes = int64_t{channels} * k.nBytes + padding;
                const int64_t count = 3001;
                const std::vector<uint8_t> bytes =
                    Frames(k, frameBytes, count, static_cast<uint32_t>(channels * 31 + padding));
                std::vector<float> block(static_cast<size_t>(count), -7.0f);
                FrameValues(layout, bytes.data(), frameBytes, count, block.data());
                for (int64_t f = 0; f < count; ++f) {
                    const float one = FrameValue(layout, bytes.data() + f * frameBytes);
                    ASSERT_EQ(std::memcmp(&block[static_cast<size_t>(f)], &one, sizeof one), 0)
                        << "frame " << f << ": " << block[static_cast<size_t>(f)] << " != " << one;
                    ASSERT_TRUE(std::isfinite(one)) << "frame " << f;
                }
            }
        }
    }
}

// A count of zero writes nothing.
TEST(FrameValues, AnEmptyBlockLeavesTheDestinationAlone)
{
    const uint8_t bytes[4] = {1, 2, 3, 4};
    float dest[2] = {5.0f, 6.0f};
    FrameValues(FrameLayout{SampleKind::Int16, 1, 2}, bytes, 2, 0, dest);
    EXPECT_EQ(dest[0], 5.0f);
    EXPECT_EQ(dest[1], 6.0f);
}

} // namespace
