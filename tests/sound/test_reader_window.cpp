// The analysis window: its states, its contents around the data chunk, and the length rules.
#include <gtest/gtest.h>

#include <cstring>

#include "sound/xwave.h"
#include "support_wav.h"

namespace {

// Frame count of every fixture file built from FixtureSamples here, so the window cases below are
// set against frames 0 .. 99.
constexpr int32_t kFrames = 100;

// Sample of frame f of the fixture: f + 1 (never 0, so zeros in a window mark missing frames).
int16_t FixtureSample(int64_t f) { return static_cast<int16_t>(f + 1); }

// Interleaved samples, frame by frame: channel 0 holds FixtureSample(f) and every other channel
// its negation, so in stereo frame 63 is stored as 64, -64.
std::vector<int16_t> FixtureSamples(int32_t frames, int channels)
{
    std::vector<int16_t> s;
    for (int32_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            s.push_back(static_cast<int16_t>(FixtureSample(f) * (c == 0 ? 1 : -1)));
    return s;
}

// Converts the window to 16-bit values: frames times block align gives bytes, halved for int16
// counts; 64 stereo 16-bit frames give 64 * 4 / 2 = 128 values.
std::vector<int16_t> WindowValues(const CXWave& wave)
{
    const int32_t count = wave.GetWindowLength() * wave.GetFormat().nBlockAlign / 2;
    std::vector<int16_t> v(static_cast<size_t>(count));
    std::memcpy(v.data(), wave.GetWindowData(), v.size() * 2);
    return v;
}

class WindowFixture : public ::testing::Test {
protected:
    // Each test starts from an opened file; a failed Open stops the test before any window call.
    void SetUp() override
    {
        // A 16-bit mono file whose data chunk is followed by a chunk of non-zero bytes.
        WriteWholeFile(dir.File("w.wav"), Pcm16File(FixtureSamples(kFrames, 1), 1, 8000, true));
        ASSERT_TRUE(wave.Open(dir.File("w.wav")));
    }
    TempDir dir;
    NoticeRecorder notices;
    CXWave wave;
};

// One window placement: the test centres the window at nStart + nLength / 2, and nState is the
// value PositWindow is expected to return.
struct PositCase {
    const char* name;
    int32_t nLength;
    int32_t nStart; // first frame of the window
    int32_t nState;
};
void PrintTo(const PositCase& c, std::ostream* os) { *os << c.name; }


class PositWindowCase : public WindowFixture, public ::testing::WithParamInterface<PositCase> {};

TEST_P(PositWindowCase, StateAndFramesOutsideTheDataAreZero)
{
    const PositCase& c = GetParam();
    ASSERT_TRUE(wave.SetWindowLength(c.nLength));
    // Centre is derived from the first frame; start 90 with length 10 gives centre 95 and frames
    // 90 .. 99.
    EXPECT_EQ(wave.PositWindow(c.nStart + c.nLength / 2), c.nState);
    EXPECT_EQ(wave.GetWindowCentre(), c.nStart + c.nLength / 2);
    const std::vector<int16_t> window = WindowValues(wave);
    ASSERT_EQ(window.size(), static_cast<size_t>(c.nLength));
    for (int32_t i = 0; i < c.nLength; ++i) {
        const int64_t f = int64_t{c.nStart} + i;
        // Frames before 0 or from kFrames on must read as zero, which also shows that the non-zero
        // chunk after the data never leaks into the window.
        const int16_t expected = (f >= 0 && f < kFrames) ? FixtureSample(f) : 0;
        ASSERT_EQ(window[static_cast<size_t>(i)], expected) << "window frame " << i;
    }
    EXPECT_TRUE(notices.texts.empty());
}

// From these cases: state 1 whenever the window reaches frame 99, even if it also starts before
// frame 0; otherwise -1 if it starts before frame 0; otherwise 0. Frames 89 .. 98 give 0, frames
// 90 .. 99 give 1.
INSTANTIATE_TEST_SUITE_P(
    Window, PositWindowCase,
    ::testing::Values(PositCase{"AtStart", 10, 0, 0}, PositCase{"Inside", 10, 40, 0},
                      PositCase{"EndsOneBeforeLastFrame", 10, 89, 0},
                      PositCase{"EndsExactlyAtLastFrame", 10, 90, 1},
                      PositCase{"ReachesPastTheEnd", 10, 95, 1},
                      PositCase{"EntirelyAfterTheData", 10, 100, 1},
                      PositCase{"LongerThanTheData", 256, 0, 1},
                      PositCase{"StartsBeforeAndReachesTheEnd", 256, -10, 1},
                      PositCase{"StartsLongBeforeAndReachesTheEnd", 256, -150, 1},
                      PositCase{"TenFramesBefore", 20, -10, -1},
                      PositCase{"EntirelyBefore", 10, -10, -1},
                      PositCase{"FarBefore", 10, -1000, -1},
                      PositCase{"FarAfter", 10, 2000000000, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowFixture, SetWindowLengthRefillsAtTheStoredCentre)
{
    // Length 4 at centre 12 covers frames 10 .. 13.
    ASSERT_TRUE(wave.SetWindowLength(4));
    wave.PositWindow(12); // frames 10 .. 13
    // Widening keeps centre 12, so length 8 covers frames 12 - 4 = 8 .. 15, whose samples are 9 ..
    // 16.
    ASSERT_TRUE(wave.SetWindowLength(8)); // frames 8 .. 15
    EXPECT_EQ(WindowValues(wave), (std::vector<int16_t>{9, 10, 11, 12, 13, 14, 15, 16}));
}

TEST_F(WindowFixture, RefusedLengthsLeaveTheWindowAsItWas)
{
    ASSERT_TRUE(wave.SetWindowLength(64));
    const uint8_t* buffer = wave.GetWindowData();
    // None of these lengths is accepted, and each refusal keeps both the length and the same
    // buffer address.
    for (int32_t n : {7, 1, 0, -2}) {
        EXPECT_FALSE(wave.SetWindowLength(n)) << n;
        EXPECT_EQ(wave.GetWindowLength(), 64);
        EXPECT_EQ(wave.GetWindowData(), buffer);
    }
}

TEST_F(WindowFixture, TheSameLengthIsKeptWithoutReading)
{
    ASSERT_TRUE(wave.SetWindowLength(64));
    wave.PositWindow(32);
    // 64 mono 16-bit frames fill 128 bytes; the marker bytes surviving the next call show that an
    // unchanged length does not re-read the file.
    std::memset(wave.GetWindowData(), 0x55, 128);
    EXPECT_TRUE(wave.SetWindowLength(64));
    EXPECT_EQ(wave.GetWindowData()[0], 0x55);
    EXPECT_EQ(wave.GetWindowData()[127], 0x55);
}

TEST_F(WindowFixture, ClosedObjectRefusesAWindow)
{
    // Both a closed object and one never opened refuse a window, and the new one has no buffer.
    ASSERT_TRUE(wave.Close());
    EXPECT_FALSE(wave.SetWindowLength(64));
    CXWave fresh;
    EXPECT_FALSE(fresh.SetWindowLength(64));
    EXPECT_EQ(fresh.GetWindowData(), nullptr);
}

struct LengthCase {
    const char* name;
    uint16_t nChannels;
    int32_t nLength;
    bool bAccepted;
};
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }


class WindowLengthCase : public ::testing::TestWithParam<LengthCase> {};

// Window byte size is frames times block align: 65536 mono and 32768 stereo frames both reach
// 131072 bytes and pass, while 65536 stereo or 131072 mono need 262144 and are refused.
TEST_P(WindowLengthCase, LargestWindowIs131072Bytes)
{
    const LengthCase& c = GetParam();
    TempDir dir;
    WriteWholeFile(dir.File("l.wav"), Pcm16File(FixtureSamples(50, c.nChannels), c.nChannels));
    CXWave wave;
    ASSERT_TRUE(wave.Open(dir.File("l.wav")));
    ASSERT_TRUE(wave.SetWindowLength(64));
    EXPECT_EQ(wave.SetWindowLength(c.nLength), c.bAccepted);
    // Unlike the refusals in RefusedLengthsLeaveTheWindowAsItWas, a length that is too large drops
    // the earlier 64-frame window entirely.
    EXPECT_EQ(wave.GetWindowLength(), c.bAccepted ? c.nLength : 0);
    EXPECT_EQ(wave.GetWindowData() != nullptr, c.bAccepted);
    if (c.bAccepted) {
        // Centre nLength / 2 puts frame 0 first; the file has only 50 frames, so the last value is
        // zero.
        wave.PositWindow(c.nLength / 2);
        EXPECT_EQ(WindowValues(wave)[0], FixtureSample(0));
        EXPECT_EQ(WindowValues(wave).back(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, WindowLengthCase,
                         ::testing::Values(LengthCase{"Mono65536", 1, 65536, true},
                                           LengthCase{"Stereo65536", 2, 65536, false},
                                           LengthCase{"Stereo32768", 2, 32768, true},
                                           LengthCase{"Mono131072", 1, 131072, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowReopen, AnotherFrameSizeResizesTheKeptWindow)
{
    TempDir dir;
    WriteWholeFile(dir.File("mono.wav"), Pcm16File(FixtureSamples(100, 1), 1));
    WriteWholeFile(dir.File("stereo.wav"), Pcm16File(FixtureSamples(100, 2), 2));
    CXWave wave;
    ASSERT_TRUE(wave.Open(dir.File("mono.wav")));
    ASSERT_TRUE(wave.SetWindowLength(64));
    // Reopening with a wider frame keeps 64 frames but doubles the buffer to 128 values.
    ASSERT_TRUE(wave.Open(dir.File("stereo.wav")));
    EXPECT_EQ(wave.GetWindowLength(), 64);
    EXPECT_TRUE(wave.SetWindowLength(64));
    EXPECT_EQ(wave.PositWindow(32), 0);
    const std::vector<int16_t> window = WindowValues(wave);
    ASSERT_EQ(window.size(), 128u);
    // Centre 32 covers frames 0 .. 63, so values 126 and 127 are both channels of frame 63.
    EXPECT_EQ(window[126], FixtureSample(63));
    EXPECT_EQ(window[127], -FixtureSample(63));
}

TEST(WindowReopen, AFrameSizeTooLargeForTheKeptLengthDropsTheWindow)
{
    TempDir dir;
    WriteWholeFile(dir.File("mono.wav"), Pcm16File(FixtureSamples(100, 1), 1));
    // Float format, 2 channels, block align 16, 64 bits; 160 data bytes hold 10 frames.
    Bytes body = Chunk("fmt ", FmtPayload(3, 2, 8000, 16, 64));
    Append(body, Chunk("data", Bytes(160, 0)));
    WriteWholeFile(dir.File("f64.wav"), Riff("WAVE", body));
    CXWave wave;
    ASSERT_TRUE(wave.Open(dir.File("mono.wav")));
    ASSERT_TRUE(wave.SetWindowLength(16384));
    // The kept 16384 frames times 16 bytes gives 262144 bytes, beyond the limit, so the window is
    // dropped on reopen.
    ASSERT_TRUE(wave.Open(dir.File("f64.wav")));
    EXPECT_EQ(wave.GetWindowLength(), 0);
    EXPECT_EQ(wave.GetWindowData(), nullptr);
    // With no window, PositWindow still returns 1.
    EXPECT_EQ(wave.PositWindow(8192), 1);
}

TEST(WindowEdges, PartialTrailingFrameIsNotPartOfTheWindow)
{
    TempDir dir;
    Bytes body = Chunk("fmt ", FmtPayload(1, 1, 8000, 2, 16));
    // Seven data bytes with block align 2 give three whole frames; the final byte is dropped.
    Append(body, Chunk("data", Bytes{1, 0, 2, 0, 3, 0, 4}));
    WriteWholeFile(dir.File("p.wav"), Riff("WAVE", body));
    CXWave wave;
    ASSERT_TRUE(wave.Open(dir.File("p.wav")));
    ASSERT_EQ(wave.GetSampleCount(), 3);
    ASSERT_TRUE(wave.SetWindowLength(4));
    // Length 4 centred at 2 covers frames 0 .. 3; it includes last frame 2, hence state 1, and
    // frame 3 reads as zero.
    EXPECT_EQ(wave.PositWindow(2), 1);
    EXPECT_EQ(WindowValues(wave), (std::vector<int16_t>{1, 2, 3, 0}));
}

TEST(WindowEdges, ReadingAfterAFailedReopenTouchesNothingOutsideTheBuffer)
{
    TempDir dir;
    WriteWholeFile(dir.File("mono.wav"), Pcm16File(FixtureSamples(100, 1), 1));
    NoticeRecorder notices;
    CXWave wave;
    ASSERT_TRUE(wave.Open(dir.File("mono.wav")));
    ASSERT_TRUE(wave.SetWindowLength(8));
    wave.PositWindow(20);
    // After this failed Open the kept window is still positioned, returns 0 and holds only zeros.
    EXPECT_FALSE(wave.Open(dir.File("missing.wav")));
    EXPECT_EQ(wave.PositWindow(20), 0);
    EXPECT_EQ(WindowValues(wave), std::vector<int16_t>(8, 0));
}

} // namespace

namespace {

// A file that shrinks while it is open: reads inside the data come back short.
class ShrunkFile : public ::testing::TestWithParam<bool> {};

TEST_P(ShrunkFile, ShortReadInsideTheDataIsReportedOnlyWhenMessagesAreOn)
{
    const bool bShow = GetParam();
    TempDir dir;
    const std::string path = dir.File("s.wav");
    const Bytes file = Pcm16File(FixtureSamples(kFrames, 1), 1);
    WriteWholeFile(path, file);
    NoticeRecorder notices;
    CXWave wave;
    // Set before Open, so that the read errors after the shrink follow this choice.
    wave.bShowMessages = bShow;
    ASSERT_TRUE(wave.Open(path));
    ASSERT_TRUE(wave.SetWindowLength(20));
    // A 44-byte header plus 100 bytes leaves frames 0 .. 49 of the declared 100.
    std::filesystem::resize_file(path, 44 + 2 * 50); // frames 50 .. 99 are gone

    // Frames 40 .. 59 lie within the declared data, so state stays 0; frames 40 .. 49 are read and
    // the rest are zero.
    EXPECT_EQ(wave.PositWindow(50), 0); // frames 40 .. 59
    std::vector<int16_t> expected(20, 0);
    for (int i = 0; i < 10; ++i)
        expected[static_cast<size_t>(i)] = FixtureSample(40 + i);
    EXPECT_EQ(WindowValues(wave), expected);
    // Frames 85 .. 104 give state 1; with nothing left to read this adds no second notice.
    EXPECT_EQ(wave.PositWindow(95), 1); // frames 85 .. 104: nothing left to read, no message
    EXPECT_EQ(WindowValues(wave), std::vector<int16_t>(20, 0));

    const std::string text = "PositWindow() = 0\n\nПлохая ошибка.\nОшибка при чтении чанка данных с отсчетами сигнала.";
    // Exactly one notice when messages are on, none when off.
    EXPECT_EQ(notices.texts, bShow ? std::vector<std::string>{WaveMessage(path, text)} : std::vector<std::string>{});
}

// Runs the test with messages both off and on.
INSTANTIATE_TEST_SUITE_P(Messages, ShrunkFile, ::testing::Bool());

// Short reads in each state: what was read is kept, the rest is zero, and only the window that lies
// wholly inside the data (state 0) reports it, with its own state in the text.
TEST(ShrunkFileStates, EachStateKeepsWhatWasReadAndOnlyStateZeroReports)
{
    TempDir dir;
    const std::string path = dir.File("s.wav");
    WriteWholeFile(path, Pcm16File(FixtureSamples(kFrames, 1), 1));
    NoticeRecorder notices;
    CXWave wave;
    ASSERT_TRUE(wave.Open(path));
    ASSERT_TRUE(wave.SetWindowLength(20));
    // Only frames 0 .. 4 survive this shrink.
    std::filesystem::resize_file(path, 44 + 2 * 5); // only frames 0 .. 4 are left
    // Expected window starting at frame first: samples for frames 0 .. 4, zero elsewhere.
    const auto expect = [](int first) {
        std::vector<int16_t> v(20, 0);
        for (int i = 0; i < 20; ++i)
            if (first + i >= 0 && first + i < 5)
                v[static_cast<size_t>(i)] = FixtureSample(first + i);
        return v;
    };
    // Frames -3 .. 16 give state -1; frames 0 .. 4 are read and no notice is added.
    EXPECT_EQ(wave.PositWindow(7), -1); // frames -3 .. 16
    EXPECT_EQ(WindowValues(wave), expect(-3));
    EXPECT_TRUE(notices.texts.empty());
    // Frames 2 .. 21 give state 0 and its short read adds the one notice.
    EXPECT_EQ(wave.PositWindow(12), 0); // frames 2 .. 21
    EXPECT_EQ(WindowValues(wave), expect(2));
    EXPECT_EQ(notices.texts.size(), 1u);
    // Frames 90 .. 109 give state 1 and hold only zeros.
    EXPECT_EQ(wave.PositWindow(kFrames), 1); // frames kFrames-10 .. kFrames+9
    EXPECT_EQ(WindowValues(wave), expect(kFrames - 10));
    EXPECT_EQ(wave.PositWindow(-5), -1); // frames -15 .. 4
    EXPECT_EQ(WindowValues(wave), expect(-15));
    const std::string text = "PositWindow() = 0\n\nПлохая ошибка.\nОшибка при чтении чанка данных с отсчетами сигнала.";
    // Only the state-0 short read produced a notice over the four placements.
    EXPECT_EQ(notices.texts, std::vector<std::string>{WaveMessage(path, text)});
}

} // namespace
