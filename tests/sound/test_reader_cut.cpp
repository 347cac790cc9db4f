// Files cut short or never finished: a recording that was interrupted, a download that stopped, a
// stream whose writer left placeholder sizes. What is there opens; the missing tail is simply not
// there. Real cuts of one generated file, compared with a complete file that holds exactly the
// frames that survived.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/xfft.h"
#include "sound/analysed_wave.h"
#include "sound/support_playback.h"
#include "support_wav.h"

namespace {

const std::string kNotFound = "265 = MMIOERR_CHUNKNOTFOUND";
const std::string kFormatError = "Ошибка чтения звукового файла.\nНе читается чанк формата.";

constexpr int kFrames = 1000;
constexpr size_t kHeaderBytes = 44; // RIFF header 12, "fmt " chunk 24, "data" header 8

// A distinct value for every frame, both signs.
std::vector<int16_t> Source()
{
    std::vector<int16_t> s(kFrames);
    for (int i = 0; i < kFrames; ++i)
        s[size_t(i)] = static_cast<int16_t>((i * 7919) % 65536 - 32768);
    return s;
}

void PutLE32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = static_cast<uint8_t>(v >> (8 * i));
}

struct CutCase {
    const char* name;
    size_t nCut;                    // bytes kept of the generated file
    std::optional<uint32_t> riffSize; // written over the RIFF size before the cut
    std::optional<uint32_t> dataSize; // written over the data size before the cut
    const char* refusal;            // the text of a refused file, or null when it opens
    int nFrames;                    // frames of an opened file
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

Bytes MakeCut(const CutCase& c)
{
    Bytes b = Pcm16File(Source(), 1);
    if (c.riffSize)
        PutLE32(b, 4, *c.riffSize);
    if (c.dataSize)
        PutLE32(b, 40, *c.dataSize);
    b.resize(std::min(b.size(), c.nCut));
    return b;
}

const size_t kWhole = kHeaderBytes + 2 * kFrames;

std::vector<CutCase> RefusedCuts()
{
    return {
        {"InsideRiffHeader", 6, {}, {}, kNotFound.c_str(), 0},
        {"InsideFmtHeader", 18, {}, {}, kNotFound.c_str(), 0},
        {"InsideFmt", 30, {}, {}, kFormatError.c_str(), 0},
        {"InsideFmtOfPlaceholderRiff", 30, 0xFFFFFFFF, {}, kFormatError.c_str(), 0},
        {"AfterFmt", 36, {}, {}, kNotFound.c_str(), 0},
        {"InsideDataHeader", 42, {}, {}, kNotFound.c_str(), 0},
    };
}

std::vector<CutCase> OpenedCuts()
{
    return {
        {"JustAfterDataHeader", kHeaderBytes, {}, {}, nullptr, 0},
        {"MidFrame", kHeaderBytes + 2 * 300 + 1, {}, {}, nullptr, 300},
        {"MidData", kHeaderBytes + 2 * 517, {}, {}, nullptr, 517},
        {"LastByteMissing", kWhole - 1, {}, {}, nullptr, kFrames - 1},
        {"PlaceholderFFFFFFFF", kWhole, 0xFFFFFFFF, 0xFFFFFFFF, nullptr, kFrames},
        {"Placeholder7FFFFFFF", kWhole, 0x7FFFFFFF, 0x7FFFFFFF, nullptr, kFrames},
        {"PlaceholderDataOnly", kWhole, {}, 0xFFFFFFFF, nullptr, kFrames},
        {"PlaceholderRiffOnly", kWhole, 0xFFFFFFFF, {}, nullptr, kFrames},
        {"PlaceholdersCutMidFrame", kHeaderBytes + 2 * 700 + 1, 0xFFFFFFFF, 0xFFFFFFFF, nullptr, 700},
        {"PlaceholdersNoFrames", kHeaderBytes, 0x7FFFFFFF, 0x7FFFFFFF, nullptr, 0},
        // The RIFF size was filled in, the data size was not: the data still ends with the file.
        {"PlaceholderDataInsideShorterRiff", kWhole, static_cast<uint32_t>(kWhole - 8 - 200), 0xFFFFFFFF, nullptr, kFrames},
    };
}

// A well-formed file of exactly the frames [0, n) of the source.
Bytes CompleteFileOf(int n)
{
    const std::vector<int16_t> s = Source();
    return Pcm16File(std::vector<int16_t>(s.begin(), s.begin() + n), 1);
}

class RefusedCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(RefusedCut, IsRefusedWithItsText)
{
    const CutCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("cut.wav");
    WriteWholeFile(path, MakeCut(c));
    NoticeRecorder notices;
    CXWave wave;
    EXPECT_FALSE(wave.Open(path));
    EXPECT_EQ(notices.texts, std::vector<std::string>{WaveMessage(path, c.refusal)});
}

INSTANTIATE_TEST_SUITE_P(Cuts, RefusedCut, ::testing::ValuesIn(RefusedCuts()),
                         [](const auto& info) { return std::string(info.param.name); });

class CutFile : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutFile, OpensWithTheWholeFramesPresent)
{
    const CutCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("cut.wav");
    WriteWholeFile(path, MakeCut(c));
    NoticeRecorder notices;
    CXWave wave;
    ASSERT_TRUE(wave.Open(path)) << (notices.texts.empty() ? "" : notices.texts.front());
    EXPECT_TRUE(notices.texts.empty());
    EXPECT_EQ(wave.GetSampleCount(), c.nFrames);
    EXPECT_EQ(wave.GetSampleRate(), 8000u);
}

// Every window over a cut file equals the window over a complete file of the surviving frames:
// frames present are the file's, everything after them is zero; no message.
TEST_P(CutFile, WindowsAreThoseOfACompleteFileOfTheFramesPresent)
{
    const CutCase& c = GetParam();
    TempDir dir;
    WriteWholeFile(dir.File("cut.wav"), MakeCut(c));
    WriteWholeFile(dir.File("whole.wav"), CompleteFileOf(c.nFrames));
    NoticeRecorder notices;
    CXWave cut, whole;
    ASSERT_TRUE(cut.Open(dir.File("cut.wav")));
    ASSERT_TRUE(whole.Open(dir.File("whole.wav")));
    ASSERT_TRUE(cut.SetWindowLength(256));
    ASSERT_TRUE(whole.SetWindowLength(256));
    for (int32_t first : {-300, -100, 0, c.nFrames - 256, c.nFrames - 100, c.nFrames, c.nFrames + 5}) {
        const int32_t centre = first + 128;
        EXPECT_EQ(cut.PositWindow(centre), whole.PositWindow(centre)) << first;
        EXPECT_EQ(std::memcmp(cut.GetWindowData(), whole.GetWindowData(), 512), 0) << "window at " << first;
    }
    // Beyond the surviving frames the window is zero, not the bytes of the cut frame.
    cut.PositWindow(c.nFrames - 128 + 128);
    const uint8_t* w = cut.GetWindowData();
    for (int i = 128 * 2; i < 512; ++i)
        ASSERT_EQ(w[i], 0) << "byte " << i;
    EXPECT_TRUE(notices.texts.empty());
}

TEST_P(CutFile, SpectrumIsThatOfACompleteFileOfTheFramesPresent)
{
    const CutCase& c = GetParam();
    TempDir dir;
    WriteWholeFile(dir.File("cut.wav"), MakeCut(c));
    WriteWholeFile(dir.File("whole.wav"), CompleteFileOf(c.nFrames));
    CXFFT fft;
    fft.nSize = 1024;
    CAnalysedWave cut(&fft), whole(&fft);
    ASSERT_TRUE(cut.Open(dir.File("cut.wav")));
    ASSERT_TRUE(whole.Open(dir.File("whole.wav")));
    const int pos = std::max(c.nFrames - 600, 0); // reaches past the end of the frames present
    cut.ComputeSpectrum(pos);
    whole.ComputeSpectrum(pos);
    for (int k = 0; k < 512; ++k) {
        ASSERT_EQ(cut.Spectrum[k].fAmplitude, whole.Spectrum[k].fAmplitude) << "bin " << k;
        ASSERT_EQ(cut.Spectrum[k].fPhase, whole.Spectrum[k].fPhase) << "bin " << k;
    }
    EXPECT_EQ(cut.fMaxAmplitude, whole.fMaxAmplitude);
    if (c.nFrames > 0) {
        EXPECT_GT(cut.fMaxAmplitude, 1.0f) << "the frames present must reach the spectrum";
    }
}

// Playback reads the file by path; it plays the frames present, and a range beyond them is
// clamped to them.
TEST_P(CutFile, PlaybackPlaysTheFramesPresent)
{
    const CutCase& c = GetParam();
    PlaybackTempDir dir;
    WriteWholeFile(dir.File("cut.wav"), MakeCut(c));
    PlaybackAlsaConfig alsa(dir, PlaybackAlsaConfig::Kind::FileSink);
    PlaybackNoticeRecorder notices;
    CXWave wave;
    ASSERT_TRUE(wave.Open(dir.File("cut.wav")));
    const int32_t from = c.nFrames / 2;
    wave.PlayRange(from, c.nFrames + 1000);
    EXPECT_TRUE(notices.shown.empty()) << notices.shown.front().first;
    const Bytes played = ReadPlaybackBytes(alsa.OutputPath());
    const std::vector<int16_t> s = Source();
    std::vector<int16_t> got(played.size() / 2);
    if (!got.empty())
        std::memcpy(got.data(), played.data(), got.size() * 2);
    EXPECT_EQ(got, std::vector<int16_t>(s.begin() + from, s.begin() + c.nFrames));
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutFile, ::testing::ValuesIn(OpenedCuts()),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the "data" chunk may run past the end of the file; other rules of the search stay.
TEST(CutFileSearch, OtherChunksCutShortAndDataOutsideTheRiffChunkAreStillNotFound)
{
    const Bytes fmt = Chunk("fmt ", FmtPayload(1, 1, 8000, 2, 16));
    Bytes junkCut = Riff("WAVE", fmt, 0xFFFFFFFF); // a chunk before the data runs past the end
    Append(junkCut, Chunk("LIST", Bytes(10, 1), 5000));
    Bytes dataPastRiff = Riff("WAVE", fmt); // the data lies after the RIFF chunk's declared end
    Append(dataPastRiff, Chunk("data", Bytes(10, 1), 0xFFFFFFFF));
    Bytes placeholderNoData = Riff("WAVE", fmt, 0xFFFFFFFF);
    TempDir dir;
    for (const Bytes& file : {junkCut, dataPastRiff, placeholderNoData}) {
        WriteWholeFile(dir.File("f.wav"), file);
        NoticeRecorder notices;
        CXWave wave;
        EXPECT_FALSE(wave.Open(dir.File("f.wav")));
        EXPECT_EQ(notices.texts, std::vector<std::string>{WaveMessage(dir.File("f.wav"), kNotFound)});
    }
}

} // namespace
