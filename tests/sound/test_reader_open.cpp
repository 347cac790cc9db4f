// Opening sound files: which files are refused with which message, and what an accepted file
// reports.
#include <gtest/gtest.h>

#include "sound/xwave.h"
#include "support_wav.h"

namespace {

// Expected texts for refusals, each checked through WaveMessage together with the file's path.
// Layout faults give the chunk-layer text, an fmt chunk that cannot be read gives the format
// error, and fields that read but are not decoded give the unsupported text.
const std::string kNotFound = "265 = MMIOERR_CHUNKNOTFOUND";
const std::string kFormatError = "Ошибка чтения звукового файла.\nНе читается чанк формата.";
const std::string kUnsupported = "Формат звукового файла не поддерживается.";
const std::string kCannotOpen = "Файл не открывается.";

// FmtPayload takes its arguments as format tag, channels, rate, block align and bits, as the cases
// below show. This is mono 16-bit PCM at 8000 Hz with 2-byte frames.
Bytes Fmt16Mono() { return Chunk("fmt ", FmtPayload(1, 1, 8000, 2, 16)); }
// The filler byte is nonzero so frames hold data. The frame count is bytes divided by block align:
// Data(10) with Fmt16Mono gives 5 frames.
Bytes Data(size_t bytes) { return Chunk("data", Bytes(bytes, 0x11)); }
// Empty default chunks add nothing, so WaveOf(a) is a WAVE form with one chunk.
Bytes WaveOf(const Bytes& a, const Bytes& b = {}, const Bytes& c = {})
{
    Bytes body = a;
    Append(body, b);
    Append(body, c);
    return Riff("WAVE", body);
}
// Takes a copy so the source file can be cut at several lengths. In a good file the RIFF header
// ends at 12, the fmt header at 20, the fmt payload at 36 and the data header at 44.
Bytes Truncated(Bytes b, size_t n)
{
    b.resize(n);
    return b;
}

// One malformed file and the single text expected after its path.
struct RefusedCase {
    const char* name;
    Bytes file;
    std::string text;
};
// Makes gtest print the case name instead of the file's bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }


std::vector<RefusedCase> RefusedCases()
{
    const Bytes good = WaveOf(Fmt16Mono(), Data(8));
    Bytes dataPastRiff = WaveOf(Fmt16Mono(), Data(8));
    // Lowers the low byte of the little-endian RIFF size by two, so the data chunk ends two bytes
    // past the form. Two zero bytes are appended so the file itself still holds every data byte.
    dataPastRiff[4] -= 2;
    dataPastRiff.resize(dataPastRiff.size() + 2, 0);
    // A skipped chunk that declares 0xFFFFFFFF bytes puts fmt and data out of reach behind it.
    Bytes hugeJunk = WaveOf(Chunk("junk", {}, 0xFFFFFFFF), Fmt16Mono(), Data(8));
    // Cuts at 16 and 40 fall inside a chunk header and give the chunk-layer text; a cut at 30
    // falls inside the fmt payload and gives the format error. A zero block align is a format
    // error, while one below channels times bytes per sample is unsupported.
    return {
        {"Empty", {}, kNotFound},
        {"RiffIdOnly", Truncated(good, 4), kNotFound},
        {"RiffWithoutForm", Truncated(good, 8), kNotFound},
        {"FormOnly", Riff("WAVE", {}), kNotFound},
        {"FmtHeaderCut", Truncated(good, 16), kNotFound},
        {"FmtDataCut", Truncated(good, 30), kFormatError},
        {"DataHeaderCut", Truncated(good, 40), kNotFound},
        {"DataPastRiff", dataPastRiff, kNotFound},
        {"SkippedChunkNear4G", hugeJunk, kNotFound},
        {"FmtSizeNear4G", WaveOf(Chunk("fmt ", FmtPayload(1, 1, 8000, 2, 16), 0xFFFFFFF0), Data(8)), kFormatError},
        {"NoFmt", WaveOf(Data(8)), kNotFound},
        {"NoData", WaveOf(Fmt16Mono()), kNotFound},
        {"DataBeforeFmt", WaveOf(Data(8), Fmt16Mono()), kNotFound},
        {"OtherForm", Riff("AVI ", Fmt16Mono()), kNotFound},
        {"NotRiff", Bytes{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, kNotFound},
        {"FmtOf14Bytes", WaveOf(Chunk("fmt ", Truncated(FmtPayload(1, 1, 8000, 2, 16), 14)), Data(8)), kFormatError},
        {"FmtOf0Bytes", WaveOf(Chunk("fmt ", {}), Data(8)), kFormatError},
        {"BlockAlignZero", WaveOf(Chunk("fmt ", FmtPayload(1, 1, 8000, 0, 16)), Data(8)), kFormatError},
        {"Adpcm", WaveOf(Chunk("fmt ", FmtPayload(2, 1, 8000, 2, 4)), Data(8)), kUnsupported},
        {"Pcm12Bit", WaveOf(Chunk("fmt ", FmtPayload(1, 1, 8000, 2, 12)), Data(8)), kUnsupported},
        {"Float16", WaveOf(Chunk("fmt ", FmtPayload(3, 1, 8000, 2, 16)), Data(8)), kUnsupported},
        {"NoChannels", WaveOf(Chunk("fmt ", FmtPayload(1, 0, 8000, 2, 16)), Data(8)), kUnsupported},
        {"BlockAlignBelowFrame", WaveOf(Chunk("fmt ", FmtPayload(1, 2, 8000, 2, 16)), Data(8)), kUnsupported},
        {"ExtensibleWithoutSubFormat", WaveOf(Chunk("fmt ", FmtPayload(0xFFFE, 1, 8000, 2, 16, true)), Data(8)),
         kUnsupported},
        {"ExtensibleOtherSubFormat", WaveOf(Chunk("fmt ", ExtensibleFmtPayload(1, 8000, 2, 16, 2)), Data(8)),
         kUnsupported},
        // A synthesised file could not carry these rates (0, or a byte rate 2 x rate beyond 32 bits).
        {"RateZero", WaveOf(Chunk("fmt ", FmtPayload(1, 1, 0, 1, 8)), Data(3)), kUnsupported},
        {"Rate2Pow31", WaveOf(Chunk("fmt ", FmtPayload(1, 1, 0x80000000, 2, 16)), Data(4)), kUnsupported},
        {"RateMax", WaveOf(Chunk("fmt ", FmtPayload(3, 1, 0xFFFFFFFF, 8, 64)), Data(16)), kUnsupported},
    };
}

// The fixture is empty; each case is a whole file written to a fresh temporary folder.
class RefusedFile : public ::testing::TestWithParam<RefusedCase> {};

// A refusal shows exactly one notice, with no icon, and keeps the path it was given. A window
// length is refused afterwards.
TEST_P(RefusedFile, IsRefusedWithItsMessageAndLeftClosed)
{
    TempDir dir;
    const std::string path = dir.File("f.wav");
    WriteWholeFile(path, GetParam().file);
    NoticeRecorder notices;
    CXWave wave;
    EXPECT_FALSE(wave.Open(path));
    EXPECT_FALSE(wave.IsOpen());
    EXPECT_EQ(wave.GetPath(), path);
    EXPECT_EQ(notices.texts, std::vector<std::string>{WaveMessage(path, GetParam().text)});
    EXPECT_EQ(notices.icons, std::vector<NoticeIcon>{NoticeIcon::None});
    EXPECT_FALSE(wave.SetWindowLength(64));

    // The recorder still holds the first object's notice, so a silenced object must leave the
    // count at one.
    CXWave silent;
    silent.bShowMessages = false;
    EXPECT_FALSE(silent.Open(path));
    EXPECT_EQ(notices.texts.size(), 1u) << "a silenced object showed a message";
}

// The case name becomes the test name, so names must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Malformed, RefusedFile, ::testing::ValuesIn(RefusedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder and a missing file both fail with the cannot-open text, not a chunk-layer text.
TEST(RefusedFile, FolderAndMissingPathDoNotOpen)
{
    TempDir dir;
    for (const std::string& path : {dir.Path().string(), dir.File("missing.wav")}) {
        NoticeRecorder notices;
        CXWave wave;
        EXPECT_FALSE(wave.Open(path)) << path;
        EXPECT_EQ(notices.texts, std::vector<std::string>{WaveMessage(path, kCannotOpen)});
    }
}

// The frame count, rate and block align the reader must report, and the encoding name it must
// resolve.
struct AcceptedCase {
    const char* name;
    Bytes file;
    int32_t nSampleCount;
    uint32_t nRate;
    uint16_t nBlockAlign;
    const char* szEncoding; // the name of the encoding the reader resolved
};
void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.name; }


std::vector<AcceptedCase> AcceptedCases()
{
    const Bytes fmt = Fmt16Mono();
    Bytes riffTooLong = WaveOf(fmt, Data(8));
    // The RIFF size's low byte grows by two: 44 becomes 46 for a 48-byte file, yet the file still
    // opens.
    riffTooLong[4] += 2; // RIFF size two bytes beyond the file
    // An odd 3-byte top-level chunk before the RIFF form; the form must still be found past its
    // padding.
    Bytes topLevelJunk = Chunk("JUNK", Bytes(3, 9));
    Append(topLevelJunk, WaveOf(fmt, Data(10)));
    // Counts are data bytes over block align, rounded down. Data(7)/2 gives 3, 12 bytes at block
    // align 4 give 3, a cut at 50 leaves 6 data bytes after offset 44 for 3 frames, and a data
    // size near 4 GiB with 8 real bytes gives 4.
    return {
        {"Plain", WaveOf(fmt, Data(10)), 5, 8000, 2, "PCM"},
        {"OddChunkWithPadBeforeFmt", WaveOf(Chunk("junk", Bytes(3, 0xEE)), fmt, Data(10)), 5, 8000, 2, "PCM"},
        {"ChunkBetweenFmtAndData", WaveOf(fmt, Chunk("LIST", Bytes(6, 1)), Data(10)), 5, 8000, 2, "PCM"},
        {"TopLevelChunkBeforeRiff", topLevelJunk, 5, 8000, 2, "PCM"},
        {"PartialTrailingFrame", WaveOf(fmt, Data(7)), 3, 8000, 2, "PCM"},
        {"EmptyData", WaveOf(fmt, Data(0)), 0, 8000, 2, "PCM"},
        {"OddFmtWithPad", WaveOf(Chunk("fmt ", [] { Bytes b = FmtPayload(1, 1, 8000, 2, 16, true); b.push_back(0); return b; }()), Data(10)), 5, 8000, 2, "PCM"},
        {"Fmt18", WaveOf(Chunk("fmt ", FmtPayload(1, 2, 44100, 4, 16, true)), Data(10)), 2, 44100, 4, "PCM"},
        {"ExtensiblePcm24", WaveOf(Chunk("fmt ", ExtensibleFmtPayload(2, 96000, 6, 24, 1)), Data(12)), 2, 96000, 6, "extensible PCM"},
        {"ExtensibleFloat32", WaveOf(Chunk("fmt ", ExtensibleFmtPayload(1, 48000, 4, 32, 3)), Data(12)), 3, 48000, 4, "extensible IEEE float"},
        {"PaddedFrames", WaveOf(Chunk("fmt ", FmtPayload(1, 1, 8000, 4, 16)), Data(12)), 3, 8000, 4, "PCM"},
        {"RateOne", WaveOf(Chunk("fmt ", FmtPayload(1, 1, 1, 1, 8)), Data(3)), 3, 1, 1, "PCM"},
        {"ALawStereo", WaveOf(Chunk("fmt ", FmtPayload(6, 2, 8000, 2, 8)), Data(6)), 3, 8000, 2, "A-law"},
        {"MuLawMono", WaveOf(Chunk("fmt ", FmtPayload(7, 1, 8000, 1, 8)), Data(5)), 5, 8000, 1, "mu-law"},
        {"RateHighestWritable", WaveOf(Chunk("fmt ", FmtPayload(3, 1, 0x7FFFFFFF, 8, 64)), Data(16)), 2, 0x7FFFFFFF, 8, "IEEE float"},
        // Cut short or never finished: the whole frames up to the end of the file.
        {"DataBytesCut", Truncated(WaveOf(fmt, Data(8)), 50), 3, 8000, 2, "PCM"},
        {"RiffSizePastFile", riffTooLong, 4, 8000, 2, "PCM"},
        {"DataSizeNear4G", WaveOf(fmt, Chunk("data", Bytes(8, 1), 0xFFFFFFF0)), 4, 8000, 2, "PCM"},
    };
}

class AcceptedFile : public ::testing::TestWithParam<AcceptedCase> {};

// An accepted file shows no notice. Close then succeeds and drops the encoding to None.
TEST_P(AcceptedFile, OpensWithItsFrameCountAndRate)
{
    TempDir dir;
    const std::string path = dir.File("f.wav");
    WriteWholeFile(path, GetParam().file);
    NoticeRecorder notices;
    CXWave wave;
    ASSERT_TRUE(wave.Open(path));
    EXPECT_TRUE(wave.IsOpen());
    EXPECT_EQ(wave.GetSampleCount(), GetParam().nSampleCount);
    EXPECT_EQ(wave.GetSampleRate(), GetParam().nRate);
    EXPECT_EQ(wave.GetFormat().nBlockAlign, GetParam().nBlockAlign);
    EXPECT_EQ(EncodingName(wave.GetEncoding()), GetParam().szEncoding);
    EXPECT_TRUE(notices.texts.empty());
    EXPECT_TRUE(wave.Close());
    EXPECT_FALSE(wave.IsOpen());
    EXPECT_EQ(wave.GetEncoding().eEncoding, WaveEncoding::None) << "no file, no encoding";
}

INSTANTIATE_TEST_SUITE_P(WellFormed, AcceptedFile, ::testing::ValuesIn(AcceptedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// b.wav holds 20 samples in 2 channels, so 10 frames at 22050 Hz. Its values replace those of
// a.wav.
TEST(OpenSequence, SecondOpenReplacesTheFirstAndAFailedOneLeavesTheObjectClosed)
{
    TempDir dir;
    WriteWholeFile(dir.File("a.wav"), Pcm16File(std::vector<int16_t>(10, 1), 1));
    WriteWholeFile(dir.File("b.wav"), Pcm16File(std::vector<int16_t>(20, 1), 2, 22050));
    NoticeRecorder notices;
    CXWave wave;
    ASSERT_TRUE(wave.Open(dir.File("a.wav")));
    ASSERT_TRUE(wave.Open(dir.File("b.wav")));
    EXPECT_EQ(wave.GetSampleCount(), 10);
    EXPECT_EQ(wave.GetSampleRate(), 22050u);
    ASSERT_EQ(wave.GetEncoding().eEncoding, WaveEncoding::Pcm);
    // A failed open after a good one leaves the object closed, without an encoding and holding the
    // failed path. The recorder shows that only this open produced a notice.
    EXPECT_FALSE(wave.Open(dir.File("missing.wav")));
    EXPECT_FALSE(wave.IsOpen());
    EXPECT_EQ(wave.GetEncoding().eEncoding, WaveEncoding::None);
    EXPECT_EQ(wave.GetPath(), dir.File("missing.wav"));
    EXPECT_EQ(notices.texts, std::vector<std::string>{WaveMessage(dir.File("missing.wav"), kCannotOpen)});
}

// Close without an open file fails and shows a notice with an empty path.
TEST(OpenSequence, CloseOfAClosedObjectReportsAnError)
{
    NoticeRecorder notices;
    CXWave wave;
    EXPECT_FALSE(wave.Close());
    EXPECT_EQ(notices.texts, std::vector<std::string>{WaveMessage("", "Неизвестная ошибка")});
}

} // namespace
