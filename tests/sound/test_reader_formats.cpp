// Files that are not RIFF WAVE, read through libsndfile: FLAC, Ogg Vorbis, Opus, MP3, AIFF, AIFC,
// CAF, W64 and RF64 made at test time. Their frames are sox's decoding for the lossless formats and
// libsndfile's reading from the start for the lossy ones, wherever the window is put and in
// whatever order; a 16-bit file gives the very values of the WAV file it was made from; cut files
// open with the frames that decode, garbage is refused with libsndfile's reason; an RF64 file of
// more than 4 GiB is read near its end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include "sound/xwave.h"
#include "support_formats.h"
#include "support_wav.h"

namespace {

std::vector<FFTComplex> Decode(CXWave& wave, int32_t nPos, int32_t count)
{
    std::vector<FFTComplex> out(static_cast<size_t>(count), FFTComplex{7.0f, 7.0f});
    wave.DecodeWindowValues(nPos, count, out.data());
    return out;
}

// The values of frames [nPos, nPos + decoded.size()) equal values, bit for bit, with zeros outside.
void ExpectValues(const std::vector<FFTComplex>& decoded, int32_t nPos, const std::vector<float>& values,
                  const std::string& what)
{
    for (size_t i = 0; i < decoded.size(); ++i) {
        const int64_t f = int64_t{nPos} + static_cast<int64_t>(i);
        const float want = f >= 0 && f < static_cast<int64_t>(values.size()) ? values[static_cast<size_t>(f)] : 0.0f;
        uint32_t got, expected;
        std::memcpy(&got, &decoded[i].re, 4);
        std::memcpy(&expected, &want, 4);
        ASSERT_EQ(got, expected) << what << ": frame " << f << " is " << decoded[i].re << ", not " << want;
        ASSERT_EQ(decoded[i].im, 0.0f) << what;
    }
}

class FormatFile : public ::testing::TestWithParam<FormatCase> {
protected:
    TempDir dir;
};

TEST_P(FormatFile, OpensWithEveryFrameOfTheReference)
{
    const FormatCase& c = GetParam();
    const FormatFixture fx = MakeFormatFixture(c, dir);
    ASSERT_FALSE(fx.path.empty());
    NoticeRecorder notices;
    CXWave wave;
    ASSERT_TRUE(wave.Open(fx.path)) << (notices.texts.empty() ? "" : notices.texts.front());
    EXPECT_TRUE(notices.texts.empty());
    ASSERT_EQ(wave.GetSampleCount(), static_cast<int32_t>(fx.values.size()));
    if (c.bLossless) {
        EXPECT_EQ(wave.GetSampleCount(), kFormatSourceFrames);
    }
    EXPECT_EQ(wave.GetSampleRate(), kFormatRate);
    EXPECT_EQ(wave.GetFormat().nChannels, c.nChannels);
    EXPECT_EQ(wave.GetFormat().wBitsPerSample, c.bLossless ? c.nBits : 0);
    EXPECT_FALSE(wave.SndfileNames().container.empty());
    EXPECT_FALSE(wave.SndfileNames().encoding.empty());
    // Every frame in one read without a window, and ten frames beyond the end.
    ExpectValues(Decode(wave, 0, wave.GetSampleCount() + 10), 0, fx.values, "whole file");
}

// A window put first in the middle, then behind it, then at the start and across both ends: the
// window and reads beside it give the reference's values, read from the start.
TEST_P(FormatFile, WindowsAnywhereGiveTheValuesOfAReadingFromTheStart)
{
    const FormatFixture fx = MakeFormatFixture(GetParam(), dir);
    ASSERT_FALSE(fx.path.empty());
    NoticeRecorder notices;
    CXWave wave;
    ASSERT_TRUE(wave.Open(fx.path));
    const int32_t count = wave.GetSampleCount();
    constexpr int32_t kN = 2048;
    ASSERT_TRUE(wave.SetWindowLength(kN));
    for (const int32_t centre : {count / 2 + 777, count / 3, kN / 2 + 5, 0, count, count - kN / 2 - 1, 100}) {
        wave.PositWindow(centre);
        const int32_t start = centre - kN / 2;
        const std::string at = "window at " + std::to_string(start);
        ExpectValues(Decode(wave, start, kN), start, fx.values, at);
        // A range that begins inside the window and runs past it is read from the file.
        ExpectValues(Decode(wave, start + kN / 2, kN), start + kN / 2, fx.values, "beside the " + at);
    }
    EXPECT_TRUE(notices.texts.empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatFile, ::testing::ValuesIn(FormatCases()),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// A 16-bit file converted without loss gives the values of the WAV file it came from, bit for bit.
TEST(FormatFile16Bit, GivesTheValuesOfItsWavSource)
{
    for (const FormatCase& c : FormatCases()) {
        if (!c.bLossless || c.nBits != 16)
            continue;
        TempDir dir;
        const FormatFixture fx = MakeFormatFixture(c, dir);
        ASSERT_FALSE(fx.path.empty());
        CXWave wav, other;
        ASSERT_TRUE(wav.Open(fx.sourcePath));
        ASSERT_TRUE(other.Open(fx.path)) << c.name;
        ASSERT_EQ(wav.GetSampleCount(), other.GetSampleCount()) << c.name;
        const std::vector<FFTComplex> a = Decode(wav, -3, wav.GetSampleCount() + 6);
        const std::vector<FFTComplex> b = Decode(other, -3, wav.GetSampleCount() + 6);
        EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(FFTComplex)), 0) << c.name;
    }
}

// libsndfile's own count of an MP3 file without a Xing header is an estimate from its size: the
// count is that of the frames a reading from the start delivers.
TEST(FormatFileMp3, CountsTheFramesThatDecode)
{
    TempDir dir;
    const std::string source = dir.File("s.wav"), mp3 = dir.File("s.mp3");
    WriteWholeFile(source, Pcm16File(std::vector<int16_t>(44100 * 3, 1000), 1, 44100));
    ASSERT_TRUE(RunSox(ShellQuoted(source) + " " + ShellQuoted(mp3)));
    const std::vector<float> values = SndfileValuesFromStart(mp3);
    CXWave wave;
    ASSERT_TRUE(wave.Open(mp3));
    EXPECT_EQ(wave.GetSampleCount(), static_cast<int32_t>(values.size()));
}

// In this MP3 file libsndfile's seek misses: a seek and a read give other values than a reading
// from the start (checked here, so the file keeps showing it); the windows give the latter.
TEST(FormatFileMp3, WindowsGiveAReadingFromTheStartWhereSeeksMiss)
{
    TempDir dir;
    const std::string path = MakeMp3WithInexactSeeks(dir);
    ASSERT_FALSE(path.empty());
    const std::vector<float> values = SndfileValuesFromStart(path);
    ASSERT_FALSE(values.empty());
    bool bSeekMissed = false;
    CaptureStderr([&] {
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr);
        std::vector<float> block(1000);
        for (sf_count_t at = 997; at + 1000 < static_cast<sf_count_t>(values.size()) && !bSeekMissed; at += 997) {
            const bool landed = sf_seek(file, at, SEEK_SET) == at && sf_readf_float(file, block.data(), 1000) == 1000;
            bSeekMissed = !landed || ValuesOfFloatFrames(block, 1) !=
                                         std::vector<float>(values.begin() + at, values.begin() + at + 1000);
        }
        sf_close(file);
    });
    ASSERT_TRUE(bSeekMissed) << "libsndfile's seeks in this file land exactly: it shows nothing";

    CXWave wave;
    ASSERT_TRUE(wave.Open(path));
    ASSERT_EQ(wave.GetSampleCount(), static_cast<int32_t>(values.size()));
    ASSERT_TRUE(wave.SetWindowLength(1024));
    for (const int32_t centre : {30000, 997 + 512, 20000, 47000}) {
        wave.PositWindow(centre);
        ExpectValues(Decode(wave, centre - 512, 1024), centre - 512, values, "window at " + std::to_string(centre));
    }
}

// ---- damaged and foreign files -----------------------------------------------------------------

TEST(FormatFileCut, OpensWithTheFramesThatDecode)
{
    for (const char* name : {"FlacStereo16", "Mp3Stereo", "VorbisStereo"}) {
        const FormatCase* c = nullptr;
        for (const FormatCase& k : FormatCases())
            if (std::string(k.name) == name)
                c = &k;
        ASSERT_NE(c, nullptr);
        TempDir dir;
        const FormatFixture fx = MakeFormatFixture(*c, dir);
        ASSERT_FALSE(fx.path.empty());
        Bytes bytes = ReadWholeFile(fx.path);
        bytes.resize(bytes.size() * 2 / 5);
        const std::string cut = dir.File(std::string("cut.") + c->extension);
        WriteWholeFile(cut, bytes);
        const std::vector<float> decoded = SndfileValuesFromStart(cut);
        ASSERT_GT(decoded.size(), 1000u) << name;

        NoticeRecorder notices;
        CXWave wave;
        ASSERT_TRUE(wave.Open(cut)) << name;
        EXPECT_TRUE(notices.texts.empty()) << name;
        EXPECT_EQ(wave.GetSampleCount(), static_cast<int32_t>(decoded.size())) << name;
        ASSERT_TRUE(wave.SetWindowLength(1024));
        wave.PositWindow(wave.GetSampleCount()); // across the cut
        const int32_t start = wave.GetSampleCount() - 512;
        ExpectValues(Decode(wave, start, 1024), start, decoded, std::string(name) + " window at the cut");
        ExpectValues(Decode(wave, 0, wave.GetSampleCount()), 0, decoded, std::string(name) + " whole");
        if (c->bLossless) // the frames before the cut are those of the whole file
            ExpectValues(Decode(wave, 0, wave.GetSampleCount()), 0,
                         std::vector<float>(fx.values.begin(), fx.values.begin() + wave.GetSampleCount()), name);
    }
}

// Bytes that are no sound file: refused with libsndfile's reason when the name says FLAC or MP3,
// with the chunk layer's text otherwise (as every file without a RIFF WAVE form was refused).
TEST(FormatFileGarbage, IsRefusedWithLibsndfilesReasonWhenItsNameSaysSo)
{
    TempDir dir;
    Bytes garbage(5000);
    uint32_t x = 99;
    for (uint8_t& b : garbage)
        b = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
    for (const char* name : {"g.flac", "g.MP3", "g.ogg", "g.aiff", "g.wav", "g.bin", "g"}) {
        const std::string path = dir.File(name);
        WriteWholeFile(path, garbage);
        // libsndfile's reason, given as the reader asks it: over a descriptor.
        std::string reason;
        CaptureStderr([&] {
            SF_INFO info{};
            const int fd = open(path.c_str(), O_RDONLY);
            if (sf_open_fd(fd, SFM_READ, &info, SF_TRUE) == nullptr)
                reason = sf_strerror(nullptr);
        });
        ASSERT_FALSE(reason.empty()) << name;
        const std::string ext = std::string(name).substr(std::string(name).find('.') + 1);
        const bool named = ext == "flac" || ext == "MP3" || ext == "ogg" || ext == "aiff";
        for (const bool bShow : {true, false}) {
            NoticeRecorder notices;
            CXWave wave;
            wave.bShowMessages = bShow;
            EXPECT_FALSE(wave.Open(path)) << name;
            EXPECT_FALSE(wave.IsOpen());
            if (!bShow) {
                EXPECT_TRUE(notices.texts.empty()) << name;
                continue;
            }
            ASSERT_EQ(notices.texts.size(), 1u) << name;
            EXPECT_EQ(notices.texts[0],
                      WaveMessage(path, named ? "Звуковой файл не читается библиотекой libsndfile:\n" + reason
                                              : std::string("265 = MMIOERR_CHUNKNOTFOUND")))
                << name;
        }
    }
}

// RF64 holds a data chunk beyond 4 GiB: 16-bit stereo frames past 2^30 are addressed, and a window
// near the end of a sparse file reads the frames written there.
TEST(FormatFileRf64, ReadsFramesBeyondFourGiB)
{
    TempDir dir;
    const std::string path = dir.File("big.rf64");
    constexpr uint64_t kFrames = (uint64_t{1} << 30) + 123457; // 4 bytes each: beyond 4 GiB
    constexpr uint64_t kDataBytes = kFrames * 4;
    Bytes header;
    AppendId(header, "RF64");
    AppendLE32(header, 0xFFFFFFFF);
    AppendId(header, "WAVE");
    Bytes ds64;
    const uint64_t riffSize = 4 + (8 + 28) + (8 + 16) + 8 + kDataBytes;
    for (const uint64_t v : {riffSize, kDataBytes, kFrames}) {
        AppendLE32(ds64, static_cast<uint32_t>(v));
        AppendLE32(ds64, static_cast<uint32_t>(v >> 32));
    }
    AppendLE32(ds64, 0); // no table
    Append(header, Chunk("ds64", ds64));
    Append(header, Chunk("fmt ", FmtPayload(1, 2, 8000, 4, 16)));
    AppendId(header, "data");
    AppendLE32(header, 0xFFFFFFFF);
    WriteWholeFile(path, header);
    // The last 3000 frames hold a ramp; the rest is a hole.
    constexpr int32_t kTail = 3000;
    Bytes tail;
    std::vector<float> values(static_cast<size_t>(kTail));
    for (int32_t i = 0; i < kTail; ++i) {
        const auto l = static_cast<int16_t>(i * 7 - 9000), r = static_cast<int16_t>(-i * 3 + 11);
        AppendLE16(tail, static_cast<uint16_t>(l));
        AppendLE16(tail, static_cast<uint16_t>(r));
        values[static_cast<size_t>(i)] = static_cast<float>((static_cast<double>(l) + r) / 2);
    }
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const auto tailAt = static_cast<off_t>(header.size() + (kFrames - kTail) * 4);
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), tailAt), static_cast<ssize_t>(tail.size()));
    close(fd);

    NoticeRecorder notices;
    CXWave wave;
    ASSERT_TRUE(wave.Open(path)) << (notices.texts.empty() ? "" : notices.texts.front());
    ASSERT_EQ(wave.GetSampleCount(), static_cast<int32_t>(kFrames));
    EXPECT_EQ(wave.GetFormat().nChannels, 2);
    constexpr int32_t kN = 4096;
    ASSERT_TRUE(wave.SetWindowLength(kN));
    const auto count = static_cast<int32_t>(kFrames);
    wave.PositWindow(count - kTail / 2); // frames count - kTail/2 - kN/2 .. count + 452
    const int32_t start = count - kTail / 2 - kN / 2;
    const std::vector<FFTComplex> got = Decode(wave, start, kN);
    for (int32_t i = 0; i < kN; ++i) {
        const int64_t f = int64_t{start} + i;
        const int64_t t = f - (count - kTail);
        const float want = t >= 0 && t < kTail ? values[static_cast<size_t>(t)] : 0.0f;
        ASSERT_EQ(got[static_cast<size_t>(i)].re, want) << "frame " << f;
    }
    EXPECT_TRUE(notices.texts.empty());
}

} // namespace
