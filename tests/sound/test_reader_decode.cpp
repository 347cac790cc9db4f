// Analysis values of a frame range on the signed 16-bit scale, for every supported sample format:
// one value per frame, the mean of its channels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "sound/xwave.h"
#include "support_wav.h"

namespace {

// One sample layout under test. nTag is the fmt chunk's format tag: kFormats uses 1 for integer
// formats and 3 for float. store writes a sample and returns the value the reader must give for
// it.
struct FormatCase {
    const char* name;
    uint16_t nTag;
    uint16_t nBits;
    // Appends the stored form of sample s and returns its exact value on the 16-bit scale.
    std::function<double(Bytes&, int64_t)> store;
};

double StoreU8(Bytes& b, int64_t s)
{
    // Unsigned 8-bit samples centre on 128, so the scale is (r - 128) * 256. For s = 3, r = 122
    // and the value is -1536.
    const uint8_t r = static_cast<uint8_t>((s * 37 + 11) % 256);
    b.push_back(r);
    return (int(r) - 128) * 256;
}
double Store16(Bytes& b, int64_t s)
{
    // Covers the full signed range, and the value is returned unscaled. s = 0 gives -32768, and s
    // = 1 gives 1237 - 32768 = -31531.
    const int16_t v = static_cast<int16_t>((s * 1237) % 65536 - 32768);
    AppendLE16(b, static_cast<uint16_t>(v));
    return v;
}
double Store24(Bytes& b, int64_t s)
{
    // v lies in [-2^23, 2^23) and is written as three little-endian bytes. Dividing by 256 maps it
    // to the 16-bit scale, so s = 0 gives -8388608 / 256 = -32768.
    const int32_t v = static_cast<int32_t>((s * 123457) % (1 << 24)) - (1 << 23);
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v >> 16));
    return v / 256.0;
}
double Store32(Bytes& b, int64_t s)
{
    // Taking the low 32 bits of the product, read as signed, spreads the samples over the whole
    // 32-bit range. Dividing by 65536 brings them to the 16-bit scale.
    const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(s * 2654435761u));
    AppendLE32(b, static_cast<uint32_t>(v));
    return v / 65536.0;
}
double StoreF32(Bytes& b, int64_t s)
{
    // The returned value is taken from the stored float f, not from the double sine, so it matches
    // the bytes exactly.
    const float f = static_cast<float>(std::sin(0.1 * double(s)) * 0.99);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    AppendLE32(b, bits);
    return double(f) * 32768.0;
}
double StoreF64(Bytes& b, int64_t s)
{
    const double d = std::cos(0.37 * double(s)) * 0.5;
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    // The low word is written first, so the eight bytes are the double in little-endian order.
    AppendLE32(b, static_cast<uint32_t>(bits));
    AppendLE32(b, static_cast<uint32_t>(bits >> 32));
    return d * 32768.0;
}

// The order matters: the large test picks kFormats[1] as its 16-bit format.
const FormatCase kFormats[] = {
    {"U8", 1, 8, StoreU8},     {"Int16", 1, 16, Store16},   {"Int24", 1, 24, Store24},
    {"Int32", 1, 32, Store32}, {"Float32", 3, 32, StoreF32}, {"Float64", 3, 64, StoreF64},
};

struct DecodeCase {
    FormatCase format;
    uint16_t nChannels;
};
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.format.name << " x" << c.nChannels; }


// A file of the format with frames frames; expected[f] is the value of frame f: the mean of its
// channels' exact values, rounded once.
Bytes BuildFile(const DecodeCase& c, int32_t frames, std::vector<float>& expected)
{
    Bytes data;
    expected.clear();
    // Sample index f * nChannels + ch gives each interleaved sample its own input. The channels of
    // a frame therefore differ, which makes the mean a real test of averaging.
    for (int64_t f = 0; f < frames; ++f) {
        double sum = 0.0;
        for (int64_t ch = 0; ch < c.nChannels; ++ch)
            sum += c.format.store(data, f * c.nChannels + ch);
        expected.push_back(static_cast<float>(sum / c.nChannels));
    }
    // Block align is the byte size of one frame; for example, 3 channels of 24 bits give 9.
    const uint16_t align = static_cast<uint16_t>(c.nChannels * c.format.nBits / 8);
    Bytes body = Chunk("fmt ", FmtPayload(c.format.nTag, c.nChannels, 44100, align, c.format.nBits));
    Append(body, Chunk("data", data));
    // A chunk follows the data. The reader must stop at the data chunk's end and not read these
    // bytes as samples.
    Append(body, Chunk("LIST", Bytes(32, 0x7F)));
    return Riff("WAVE", body);
}

class DecodeValues : public ::testing::TestWithParam<DecodeCase> {};

// Positions 0, inside, across the end and before the start, each read through the window (the
// analysis's own sequence) and without a window; both must give one value per frame, the mean of
// its channels.
TEST_P(DecodeValues, WindowAndFileGiveTheSameScaledValues)
{
    const DecodeCase& c = GetParam();
    constexpr int32_t kN = 64;
    constexpr int32_t kFileFrames = 300;
    TempDir dir;
    std::vector<float> expected;
    WriteWholeFile(dir.File("d.wav"), BuildFile(c, kFileFrames, expected));
    NoticeRecorder notices;
    CXWave withWindow;
    CXWave withoutWindow;
    ASSERT_TRUE(withWindow.Open(dir.File("d.wav")));
    ASSERT_TRUE(withoutWindow.Open(dir.File("d.wav")));
    std::vector<FFTComplex> a(kN), b(kN);
    // Positions 0 and 100 lie inside the file, 280 crosses its 300-frame end, 305 lies past it,
    // and -10 starts before frame 0.
    for (int32_t nPos : {0, 100, kFileFrames - 20, -10, kFileFrames + 5}) {
        ASSERT_TRUE(withWindow.SetWindowLength(kN));
        // A window of kN frames centred at kN / 2 + nPos starts at frame nPos, the same range the
        // decode call asks for.
        withWindow.PositWindow(kN / 2 + nPos);
        withWindow.DecodeWindowValues(nPos, kN, a.data());
        // This object never gets a window length, so its values come straight from the file.
        withoutWindow.DecodeWindowValues(nPos, kN, b.data());
        for (int32_t n = 0; n < kN; ++n) {
            const int64_t f = int64_t{nPos} + n;
            const float want = (f >= 0 && f < int64_t(expected.size())) ? expected[size_t(f)] : 0.0f;
            ASSERT_EQ(a[size_t(n)].re, want) << "pos " << nPos << " value " << n;
            ASSERT_EQ(a[size_t(n)].im, 0.0f);
            ASSERT_EQ(b[size_t(n)].re, want) << "without window, pos " << nPos << " value " << n;
        }
    }
    EXPECT_TRUE(notices.texts.empty());
}

// 6 formats times 1, 2 and 3 channels give 18 cases.
std::vector<DecodeCase> AllCases()
{
    std::vector<DecodeCase> cases;
    for (const FormatCase& f : kFormats)
        for (uint16_t ch : {uint16_t{1}, uint16_t{2}, uint16_t{3}})
            cases.push_back({f, ch});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeValues, ::testing::ValuesIn(AllCases()), [](const auto& info) {
    return std::string(info.param.format.name) + "x" + std::to_string(info.param.nChannels);
});

TEST(DecodeValuesLarge, Stereo16At65536ComesFromTheFileWhenTheWindowIsRefused)
{
    constexpr int32_t kN = 65536;
    constexpr int32_t kFileFrames = 40000;
    TempDir dir;
    std::vector<float> expected;
    WriteWholeFile(dir.File("s.wav"), BuildFile({kFormats[1], 2}, kFileFrames, expected));
    CXWave wave;
    ASSERT_TRUE(wave.Open(dir.File("s.wav")));
    // The reader refuses a window of 65536 frames and leaves no window data. The decode below must
    // still fill every value from the file.
    EXPECT_FALSE(wave.SetWindowLength(kN));
    EXPECT_EQ(wave.GetWindowData(), nullptr);
    wave.PositWindow(kN / 2 + 10000);
    // The buffer is prefilled with 1s, so any value left unwritten, in re or im, fails the check.
    std::vector<FFTComplex> values(kN, FFTComplex{1.0f, 1.0f});
    wave.DecodeWindowValues(10000, kN, values.data());
    for (int32_t n = 0; n < kN; ++n) {
        const int64_t f = 10000 + int64_t{n};
        // Frames from 40000 onwards lie beyond the file and must read as zero.
        const float want = f < int64_t(expected.size()) ? expected[size_t(f)] : 0.0f;
        ASSERT_EQ(values[size_t(n)].re, want) << n;
        ASSERT_EQ(values[size_t(n)].im, 0.0f);
    }
}

TEST(DecodeValuesLarge, NonFiniteAndHugeFloatsStayFinite)
{
    TempDir dir;
    const float stored[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 0.5f};
    Bytes data;
    for (float f : stored) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        AppendLE32(data, bits);
    }
    Bytes body = Chunk("fmt ", FmtPayload(3, 1, 8000, 4, 32));
    Append(body, Chunk("data", data));
    WriteWholeFile(dir.File("f.wav"), Riff("WAVE", body));
    CXWave wave;
    ASSERT_TRUE(wave.Open(dir.File("f.wav")));
    std::vector<FFTComplex> values(6);
    wave.DecodeWindowValues(0, 6, values.data());
    for (const FFTComplex& v : values)
        EXPECT_TRUE(std::isfinite(v.re));
    // NaN reads as 0. The huge values stay beyond the 16-bit range yet finite, and 0.5 scales to
    // 16384.
    EXPECT_EQ(values[0].re, 0.0f);
    EXPECT_GT(values[3].re, 32768.0f);
    EXPECT_LT(values[4].re, -32768.0f);
    EXPECT_EQ(values[5].re, 16384.0f);
}

TEST(DecodeValuesLarge, ClosedFileGivesZeros)
{
    CXWave wave;
    // The buffer is prefilled with 3s: a CXWave that was never opened must overwrite every value
    // with zero.
    std::vector<FFTComplex> values(8, FFTComplex{3.0f, 3.0f});
    wave.DecodeWindowValues(0, 8, values.data());
    for (const FFTComplex& v : values) {
        EXPECT_EQ(v.re, 0.0f);
        EXPECT_EQ(v.im, 0.0f);
    }
}

} // namespace

namespace {

// Frames wider than their samples (nBlockAlign 6 for one 16-bit channel): the padding is skipped.
TEST(DecodeValuesLarge, PaddingAfterTheSamplesOfAFrameIsSkipped)
{
    TempDir dir;
    Bytes data;
    for (int f = 0; f < 4; ++f) {
        AppendLE16(data, static_cast<uint16_t>(100 * (f + 1)));
        // Four filler bytes after each 16-bit sample make a 6-byte frame. Reading the filler as
        // samples would break the expected values.
        AppendLE32(data, 0xDEADBEEF);
    }
    Bytes body = Chunk("fmt ", FmtPayload(1, 1, 8000, 6, 16));
    Append(body, Chunk("data", data));
    WriteWholeFile(dir.File("p.wav"), Riff("WAVE", body));
    CXWave wave;
    ASSERT_TRUE(wave.Open(dir.File("p.wav")));
    ASSERT_TRUE(wave.SetWindowLength(4));
    // With length 4, centre 3 puts the window's first frame at 3 - 2 = 1.
    wave.PositWindow(3); // frames 1 .. 4
    std::vector<FFTComplex> values(4);
    wave.DecodeWindowValues(1, 4, values.data());
    EXPECT_EQ(values[0].re, 200.0f);
    EXPECT_EQ(values[1].re, 300.0f);
    EXPECT_EQ(values[2].re, 400.0f);
    // Frame 4 lies past the file's frames 0 to 3, so it reads as zero.
    EXPECT_EQ(values[3].re, 0.0f);
}

} // namespace
