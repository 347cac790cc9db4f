// Files cut short or never finished: a recording that was interrupted, a download that stopped, a
// stream whose writer left placeholder sizes. What is there opens; the missing tail is simply not
// there. Real cuts of one generated file, compared with a complete file that holds exactly the
// frames that survived.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "engine/xfft.h"
#include "sound/analysed_wave.h"
#include "support_cut.h"
#include "support_encoded.h"
#include "support_wav.h"

namespace {

const std::string kNotFound = "265 = MMIOERR_CHUNKNOTFOUND";
const std::string kFormatError = "Ошибка чтения звукового файла.\nНе читается чанк формата.";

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

// A well-formed file of exactly the frames [0, n) of the source.
Bytes CompleteFileOf(int n)
{
    const std::vector<int16_t> s = CutSource();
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

// The data bytes of the first chunk with id in a RIFF WAVE file held in memory (empty when none).
Bytes ChunkPayload(const Bytes& file, const char* id)
{
    for (uint64_t at = 12; at + 8 <= file.size();) {
        const uint32_t n = uint32_t{file[at + 4]} | uint32_t{file[at + 5]} << 8 | uint32_t{file[at + 6]} << 16 |
                           uint32_t{file[at + 7]} << 24;
        if (std::memcmp(file.data() + at, id, 4) == 0 && at + 8 + n <= file.size())
            return Bytes(file.begin() + static_cast<ptrdiff_t>(at + 8), file.begin() + static_cast<ptrdiff_t>(at + 8 + n));
        at += 8 + uint64_t{n} + (n & 1);
    }
    return {};
}

std::vector<EncodedCase> AdpcmCases()
{
    std::vector<EncodedCase> cases;
    for (const EncodedCase& c : EncodedCases())
        if (std::strcmp(c.encoding, "ima-adpcm") == 0 || std::strcmp(c.encoding, "ms-adpcm") == 0)
            cases.push_back(c);
    return cases;
}

class CutFactChunk : public ::testing::TestWithParam<EncodedCase> {};

// An ADPCM file cut inside a "fact" chunk that follows its data: the RIFF chunk counts the whole
// fact chunk, the file ends four bytes short of it, after the fact's count (smaller than the
// frames the blocks hold). A chunk cut off by the end of the file is not there: the file opens with
// the frames of its blocks, as the same file without a fact chunk does, and they decode as
// libsndfile decodes that file.
TEST_P(CutFactChunk, OpensWithTheFramesOfTheBlocksPresent)
{
    TempDir dir;
    const EncodedFixture fx = MakeEncodedFixture(GetParam(), dir, "sox.wav");
    ASSERT_FALSE(fx.path.empty());
    const Bytes sox = ReadWholeFile(fx.path);
    Bytes body = Chunk("fmt ", ChunkPayload(sox, "fmt "));
    Append(body, Chunk("data", ChunkPayload(sox, "data")));
    WriteWholeFile(dir.File("no_fact.wav"), Riff("WAVE", body));
    constexpr uint32_t kFactFrames = 1000;
    AppendId(body, "fact");
    AppendLE32(body, 8);
    AppendLE32(body, kFactFrames); // the fact chunk's other four bytes are cut off
    WriteWholeFile(dir.File("cut.wav"), Riff("WAVE", body, static_cast<int64_t>(4 + body.size() + 4)));

    const SndfileReading blocks = ReadWithSndfile(dir.File("no_fact.wav"));
    ASSERT_TRUE(blocks.bOpened) << blocks.error;
    const auto frames = static_cast<int32_t>(blocks.samples.size() / fx.nChannels);
    ASSERT_GT(frames, static_cast<int32_t>(kFactFrames));

    NoticeRecorder notices;
    CXWave cut;
    ASSERT_TRUE(cut.Open(dir.File("cut.wav"))) << (notices.texts.empty() ? "" : notices.texts.front());
    EXPECT_EQ(cut.GetSampleCount(), frames);
    std::vector<FFTComplex> last(64);
    cut.DecodeWindowValues(frames - 64, 64, last.data());
    for (int32_t n = 0; n < 64; ++n)
        ASSERT_EQ(last[size_t(n)].re, ReferenceFrameValue(blocks.samples, fx.nChannels, frames - 64 + n)) << n;
    EXPECT_TRUE(notices.texts.empty());
}

INSTANTIATE_TEST_SUITE_P(Adpcm, CutFactChunk, ::testing::ValuesIn(AdpcmCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
