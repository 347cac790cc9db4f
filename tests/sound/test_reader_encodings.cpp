// Files in the encodings speech and telephony recordings come in, written by sox: mu-law and A-law
// decode by the G.711 expansion exactly as sox decodes them; IMA ADPCM, MS ADPCM, GSM 6.10 and MP3
// decode as libsndfile reads the file by path. Every frame, through the window and from the file,
// at the start, inside and across both ends of the data; damaged blocks give zeros.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "sound/frame_values.h"
#include "sound/xwave.h"
#include "support_encoded.h"
#include "support_wav.h"

namespace {

const std::string kUnsupported = "Формат звукового файла не поддерживается.";

class EncodedFile : public ::testing::TestWithParam<EncodedCase> {
protected:
    TempDir dir;
};

TEST_P(EncodedFile, OpensWithTheFramesOfTheReference)
{
    const EncodedFixture fx = MakeEncodedFixture(GetParam(), dir, "f.wav");
    ASSERT_FALSE(fx.path.empty());
    NoticeRecorder notices;
    CXWave wave;
    ASSERT_TRUE(wave.Open(fx.path)) << (notices.texts.empty() ? "" : notices.texts.front());
    EXPECT_EQ(wave.GetSampleCount(), fx.nFrames);
    EXPECT_EQ(wave.GetSampleRate(), 8000u);
    // Every frame, read from the file in one go (no window).
    std::vector<FFTComplex> values(static_cast<size_t>(fx.nFrames) + 10, FFTComplex{7.0f, 7.0f});
    wave.DecodeWindowValues(0, static_cast<int32_t>(values.size()), values.data());
    for (int64_t f = 0; f < static_cast<int64_t>(values.size()); ++f) {
        const float want = f < fx.nFrames ? ReferenceFrameValue(fx.reference, fx.nChannels, f) : 0.0f;
        ASSERT_EQ(values[static_cast<size_t>(f)].re, want) << "frame " << f;
        ASSERT_EQ(values[static_cast<size_t>(f)].im, 0.0f);
    }
    EXPECT_TRUE(notices.texts.empty());
}

// Windows of 256 frames at the start, inside, straddling the start and straddling the end: the
// window (the analysis's own sequence) and a read without a window give the reference's values.
TEST_P(EncodedFile, WindowsGiveTheReferenceValuesAndZerosOutsideTheData)
{
    const EncodedFixture fx = MakeEncodedFixture(GetParam(), dir, "f.wav");
    ASSERT_FALSE(fx.path.empty());
    constexpr int32_t kN = 256;
    NoticeRecorder notices;
    CXWave withWindow, withoutWindow;
    ASSERT_TRUE(withWindow.Open(fx.path));
    ASSERT_TRUE(withoutWindow.Open(fx.path));
    const int32_t count = withWindow.GetSampleCount();
    std::vector<FFTComplex> a(kN), b(kN);
    for (int32_t nPos : {0, 1500, -10, count - kN / 2, -kN - 5, count + 3}) {
        ASSERT_TRUE(withWindow.SetWindowLength(kN));
        withWindow.PositWindow(kN / 2 + nPos);
        withWindow.DecodeWindowValues(nPos, kN, a.data());
        withoutWindow.DecodeWindowValues(nPos, kN, b.data());
        for (int32_t n = 0; n < kN; ++n) {
            const int64_t f = int64_t{nPos} + n;
            const float want = f >= 0 && f < count ? ReferenceFrameValue(fx.reference, fx.nChannels, f) : 0.0f;
            ASSERT_EQ(a[static_cast<size_t>(n)].re, want) << "window at " << nPos << ", frame " << f;
            ASSERT_EQ(b[static_cast<size_t>(n)].re, want) << "file at " << nPos << ", frame " << f;
        }
    }
    EXPECT_TRUE(notices.texts.empty());
}

// The encoding the reader resolved while opening the file, by its name.
TEST_P(EncodedFile, NamesItsEncoding)
{
    const EncodedFixture fx = MakeEncodedFixture(GetParam(), dir, "f.wav");
    ASSERT_FALSE(fx.path.empty());
    const std::string sox = GetParam().encoding;
    const std::string name = sox == "u-law"           ? "mu-law"
                             : sox == "a-law"         ? "A-law"
                             : sox == "ima-adpcm"     ? "IMA ADPCM"
                             : sox == "ms-adpcm"      ? "MS ADPCM"
                             : sox == "gsm-full-rate" ? "GSM 6.10"
                             : sox == "mp3"           ? "MP3"
                                                      : "?";
    NoticeRecorder notices;
    CXWave wave;
    ASSERT_TRUE(wave.Open(fx.path));
    EXPECT_EQ(EncodingName(wave.GetEncoding()), (GetParam().bExtensible ? "extensible " : "") + name);
    EXPECT_EQ(wave.GetEncoding().bExtensible, GetParam().bExtensible);
}

INSTANTIATE_TEST_SUITE_P(Sox, EncodedFile, ::testing::ValuesIn(EncodedCases()),
                         [](const ::testing::TestParamInfo<EncodedCase>& info) { return std::string(info.param.name); });

// The G.711 expansion at the points the standard tables fix, and symmetry about zero.
TEST(G711, ExpandsToTheStandardValues)
{
    EXPECT_EQ(MuLawToLinear(0x00), -32124);
    EXPECT_EQ(MuLawToLinear(0x80), 32124);
    EXPECT_EQ(MuLawToLinear(0xFF), 0);
    EXPECT_EQ(MuLawToLinear(0x7F), 0);
    EXPECT_EQ(MuLawToLinear(0xFE), 8);
    EXPECT_EQ(ALawToLinear(0xD5), 8);
    EXPECT_EQ(ALawToLinear(0x55), -8);
    EXPECT_EQ(ALawToLinear(0xAA), 32256);
    EXPECT_EQ(ALawToLinear(0x2A), -32256);
    for (int code = 0; code < 128; ++code) {
        EXPECT_EQ(MuLawToLinear(static_cast<uint8_t>(code)), -MuLawToLinear(static_cast<uint8_t>(code | 0x80)));
        EXPECT_EQ(ALawToLinear(static_cast<uint8_t>(code)), -ALawToLinear(static_cast<uint8_t>(code | 0x80)));
    }
}

// ---- Damaged files ------------------------------------------------------------------------------

struct Damaged {
    EncodedFixture fx;
    Bytes bytes;
};

Damaged Load(const EncodedCase& c, const TempDir& dir)
{
    Damaged d{MakeEncodedFixture(c, dir, "intact.wav"), {}};
    if (!d.fx.path.empty())
        d.bytes = ReadWholeFile(d.fx.path);
    return d;
}

const EncodedCase& CaseNamed(const char* name)
{
    for (const EncodedCase& c : EncodedCases())
        if (std::strcmp(c.name, name) == 0)
            return c;
    throw std::runtime_error(name);
}

// Values of frames [0, frames) of the file at path, read without a window.
std::vector<float> AllValues(const std::string& path, int32_t frames, int32_t& count)
{
    CXWave wave;
    count = -1;
    if (!wave.Open(path))
        return {};
    count = wave.GetSampleCount();
    std::vector<FFTComplex> v(static_cast<size_t>(frames));
    wave.DecodeWindowValues(0, frames, v.data());
    std::vector<float> out;
    for (const FFTComplex& x : v)
        out.push_back(x.re);
    return out;
}

struct DamageCase {
    const char* name;
    const char* encoding;
    int64_t blockFrames; // frames per block of the mono fixture
    int64_t blockBytes;
    int damagedBlock;
    // Changes the bytes of block damagedBlock, whose first byte is at offset at.
    void (*damage)(Bytes& file, uint64_t at);
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedBlock : public ::testing::TestWithParam<DamageCase> {};

// One block's header holds a value no encoder writes: that block's frames are zero, every other
// frame is what the intact file gives.
TEST_P(DamagedBlock, GivesZerosForThatBlockOnly)
{
    const DamageCase& c = GetParam();
    TempDir dir;
    Damaged d = Load(CaseNamed(c.encoding), dir);
    ASSERT_FALSE(d.fx.path.empty());
    c.damage(d.bytes, d.fx.nDataOffset + static_cast<uint64_t>(c.damagedBlock * c.blockBytes));
    const std::string path = dir.File("damaged.wav");
    WriteWholeFile(path, d.bytes);
    int32_t count = 0;
    const std::vector<float> values = AllValues(path, kEncodedSourceFrames, count);
    ASSERT_EQ(count, d.fx.nFrames);
    const int64_t from = c.damagedBlock * c.blockFrames, to = from + c.blockFrames;
    for (int64_t f = 0; f < count; ++f) {
        const float want = f >= from && f < to ? 0.0f : ReferenceFrameValue(d.fx.reference, 1, f);
        ASSERT_EQ(values[static_cast<size_t>(f)], want) << "frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Headers, DamagedBlock,
    ::testing::Values(DamageCase{"ImaStepIndexBeyond88", "ImaAdpcmMono", 505, 256, 2,
                                 [](Bytes& b, uint64_t at) { b[at + 2] = 200; }},
                      DamageCase{"MsAdpcmPredictorBeyondSeven", "MsAdpcmMono", 500, 256, 1,
                                 [](Bytes& b, uint64_t at) { b[at] = 200; }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

struct CutCase {
    const char* encoding;
    int64_t blockFrames;
    int64_t blockBytes;
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.encoding; }

class CutBlock : public ::testing::TestWithParam<CutCase> {};

// The data ends in the middle of the fourth block (the sizes say so, as a recorder that stopped
// mid-block writes them): the three whole blocks decode as before, everything after them is zero.
TEST_P(CutBlock, FramesOfTheCutBlockAreZero)
{
    const CutCase& c = GetParam();
    TempDir dir;
    Damaged d = Load(CaseNamed(c.encoding), dir);
    ASSERT_FALSE(d.fx.path.empty());
    const uint32_t kept = static_cast<uint32_t>(3 * c.blockBytes + c.blockBytes / 2);
    Bytes cut(d.bytes.begin(), d.bytes.begin() + static_cast<ptrdiff_t>(d.fx.nDataOffset + kept));
    WriteLE32(cut.data() + d.fx.nDataOffset - 4, kept);
    WriteLE32(cut.data() + 4, static_cast<uint32_t>(cut.size() - 8));
    const std::string path = dir.File("cut.wav");
    WriteWholeFile(path, cut);
    int32_t count = 0;
    NoticeRecorder notices;
    const std::vector<float> values = AllValues(path, 8 * static_cast<int32_t>(c.blockFrames), count);
    ASSERT_GE(count, 0) << (notices.texts.empty() ? "" : notices.texts.front());
    for (int64_t f = 0; f < static_cast<int64_t>(values.size()); ++f) {
        const float want = f < 3 * c.blockFrames ? ReferenceFrameValue(d.fx.reference, 1, f) : 0.0f;
        ASSERT_EQ(values[static_cast<size_t>(f)], want) << "frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, CutBlock,
                         ::testing::Values(CutCase{"ImaAdpcmMono", 505, 256}, CutCase{"MsAdpcmMono", 500, 256},
                                           CutCase{"Gsm610Mono", 320, 65}),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.encoding); });

// Bytes of an MP3 stream overwritten in its middle: whatever the decoder makes of it stays on the
// 16-bit scale, the frames before the damage are those of the intact file, the same frames read
// through windows in another order give the same values, and the decoder's complaints never reach
// the terminal.
TEST(DamagedStream, Mp3StaysOnScaleAndKeepsItsStart)
{
    TempDir dir;
    Damaged d = Load(CaseNamed("Mp3Mono"), dir);
    ASSERT_FALSE(d.fx.path.empty());
    for (uint64_t i = d.fx.nDataSize / 2; i < d.fx.nDataSize / 2 + 200 && i < d.fx.nDataSize; ++i)
        d.bytes[d.fx.nDataOffset + i] = static_cast<uint8_t>(i * 151);
    const std::string path = dir.File("damaged.wav");
    WriteWholeFile(path, d.bytes);
    int32_t count = 0;
    std::vector<float> values;
    std::vector<FFTComplex> late(512), early(512);
    const std::string printed = CaptureStderr([&] {
        values = AllValues(path, kEncodedSourceFrames, count);
        CXWave wave;
        ASSERT_TRUE(wave.Open(path));
        ASSERT_TRUE(wave.SetWindowLength(512));
        wave.PositWindow(3000 + 256);
        wave.DecodeWindowValues(3000, 512, late.data());
        wave.PositWindow(1000 + 256);
        wave.DecodeWindowValues(1000, 512, early.data());
    });
    EXPECT_EQ(printed, "");
    ASSERT_GT(count, 3512);
    for (size_t n = 0; n < 512; ++n) {
        ASSERT_EQ(late[n].re, values[3000 + n]) << n;
        ASSERT_EQ(early[n].re, values[1000 + n]) << n;
    }
    for (int64_t f = 0; f < count; ++f) {
        ASSERT_TRUE(values[static_cast<size_t>(f)] >= -32768.0f && values[static_cast<size_t>(f)] <= 32767.0f) << f;
        if (f < 500) {
            ASSERT_EQ(values[static_cast<size_t>(f)], ReferenceFrameValue(d.fx.reference, 1, f)) << f;
        }
    }
}

// Records that name a block-compressed encoding the decoder cannot read are refused with the same
// text as any other unknown encoding.
TEST(UndecodableRecord, IsRefusedAsUnsupported)
{
    TempDir dir;
    struct Case {
        const char* name;
        Bytes fmt;
    } cases[] = {
        {"ImaBlockTooSmall", FmtPayload(0x11, 1, 8000, 4, 4, true)},
        {"GsmStereo", FmtPayload(0x31, 2, 8000, 65, 0, true)},
        {"G721", FmtPayload(0x40, 1, 8000, 1, 4, true)},
    };
    for (const Case& c : cases) {
        Bytes body = Chunk("fmt ", c.fmt);
        Append(body, Chunk("data", Bytes(650, 0x11)));
        const std::string path = dir.File(std::string(c.name) + ".wav");
        WriteWholeFile(path, Riff("WAVE", body));
        NoticeRecorder notices;
        CXWave wave;
        EXPECT_FALSE(wave.Open(path)) << c.name;
        EXPECT_EQ(notices.texts, std::vector<std::string>{WaveMessage(path, kUnsupported)}) << c.name;
    }
}

} // namespace
