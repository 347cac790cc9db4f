// PlayRange plays through a real PortAudio stream into ALSA's file plugin; the recorded frames are
// compared with the source frames of the clamped range, sample for sample.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <glob.h>
#include <gtest/gtest.h>

#include "playback/playback_device.h"
#include "playback/support_playback.h"
#include "playback/support_playback_wave.h"
#include "sound/support_wav.h"

namespace {

// A distinct value for every (frame, channel), covering negative and positive samples.
int16_t SourceSample(int frame, int channel)
{
    return static_cast<int16_t>((frame * 37 + channel * 12345) % 65536 - 32768);
}

std::vector<int16_t> SourceSamples(int channels, int firstFrame, int endFrame)
{
    std::vector<int16_t> out;
    for (int f = firstFrame; f < endFrame; ++f)
        for (int c = 0; c < channels; ++c)
            out.push_back(SourceSample(f, c));
    return out;
}

template <typename T>
std::vector<T> AsSamples(const std::vector<uint8_t>& bytes)
{
    std::vector<T> out(bytes.size() / sizeof(T));
    if (!out.empty())
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return out;
}

void ExpectNothingOpen()
{
    const PlaybackResources r = PlaybackOpenResources();
    EXPECT_EQ(r.nDevices, 0);
    EXPECT_EQ(r.nSoundFiles, 0);
    EXPECT_EQ(r.nStreams, 0);
    EXPECT_EQ(r.nAudioSessions, 0);
}

struct RangeCase {
    const char* name;
    int channels;
    int frames;              // frames in the file
    int32_t from, to;        // as passed to PlayRange
    int playedFrom, playedTo; // the frames expected in the output
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class PlayRangeFrames : public testing::TestWithParam<RangeCase> {};

TEST_P(PlayRangeFrames, RecordsExactlyTheClampedRange)
{
    const RangeCase& c = GetParam();
    PlaybackTempDir dir;
    WritePlaybackWave16(dir.File("source.wav"), static_cast<uint16_t>(c.channels), 8000,
                        SourceSamples(c.channels, 0, c.frames));
    PlaybackAlsaConfig alsa(dir, PlaybackAlsaConfig::Kind::FileSink);
    PlaybackNoticeRecorder notices;
    PlaybackTestWave wave;
    wave.SetPath(dir.File("source.wav"));

    wave.PlayRange(c.from, c.to);

    EXPECT_TRUE(notices.shown.empty()) << notices.shown.front().first;
    const std::vector<int16_t> played = AsSamples<int16_t>(ReadPlaybackBytes(alsa.OutputPath()));
    const std::vector<int16_t> expected = SourceSamples(c.channels, c.playedFrom, c.playedTo);
    ASSERT_EQ(played.size(), expected.size());
    EXPECT_EQ(played, expected);
    EXPECT_EQ(wave.OpenParms().nDeviceId, 0);
    ExpectNothingOpen();
}

INSTANTIATE_TEST_SUITE_P(
    Playback, PlayRangeFrames,
    testing::Values(RangeCase{"MonoInside", 1, 1000, 100, 600, 100, 600},
                    RangeCase{"StereoInside", 2, 1000, 250, 750, 250, 750},
                    RangeCase{"MonoStartBeforeZero", 1, 1000, -100, 500, 0, 500},
                    RangeCase{"StereoStartBeforeZero", 2, 1000, -100, 500, 0, 500},
                    RangeCase{"MonoEndPastLength", 1, 1000, 900, 1924, 900, 1000},
                    RangeCase{"StereoEndPastLength", 2, 1000, 900, 1924, 900, 1000},
                    RangeCase{"MonoEndBeforeStartPlaysNothing", 1, 1000, 300, 200, 300, 300},
                    RangeCase{"StereoEndBeforeStartPlaysNothing", 2, 1000, 300, -50, 300, 300},
                    RangeCase{"StereoBothBeforeZeroPlaysNothing", 2, 1000, -300, -100, 0, 0},
                    RangeCase{"MonoStartAtLengthPlaysNothing", 1, 1000, 1000, 1200, 1000, 1000},
                    RangeCase{"StereoWholeFileOfManyBlocks", 2, 10000, 0, 10000, 0, 10000},
                    RangeCase{"MonoLongWindowPastEnd", 1, 10000, 3000, 3000 + 16384, 3000, 10000}),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

// Encodings other than 16-bit PCM reach the device converted to a format it plays: up to 16 bits
// as signed 16-bit samples, wider ones and floats as 32-bit floats.
TEST(PlayRangeFormats, UnsignedEightBitPlaysAsSixteenBit)
{
    PlaybackTempDir dir;
    std::vector<uint8_t> data;
    for (int i = 0; i < 600; ++i)
        data.push_back(static_cast<uint8_t>(i * 7));
    WritePlaybackWave(dir.File("source.wav"), 1, 1, 11025, 8, data);
    PlaybackAlsaConfig alsa(dir, PlaybackAlsaConfig::Kind::FileSink);
    PlaybackNoticeRecorder notices;
    PlaybackTestWave wave;
    wave.SetPath(dir.File("source.wav"));

    wave.PlayRange(100, 400);

    std::vector<int16_t> expected;
    for (int i = 100; i < 400; ++i)
        expected.push_back(static_cast<int16_t>((data[static_cast<size_t>(i)] - 128) * 256));
    EXPECT_TRUE(notices.shown.empty());
    EXPECT_EQ(AsSamples<int16_t>(ReadPlaybackBytes(alsa.OutputPath())), expected);
    ExpectNothingOpen();
}

TEST(PlayRangeFormats, FloatStereoPlaysAsFloat)
{
    PlaybackTempDir dir;
    std::vector<float> samples;
    for (int i = 0; i < 2 * 500; ++i)
        samples.push_back(static_cast<float>(i % 97) / 97.0f - 0.5f);
    std::vector<uint8_t> data(samples.size() * sizeof(float));
    std::memcpy(data.data(), samples.data(), data.size()); // little-endian host
    WritePlaybackWave(dir.File("source.wav"), 3, 2, 22050, 32, data);
    PlaybackAlsaConfig alsa(dir, PlaybackAlsaConfig::Kind::FileSink);
    PlaybackNoticeRecorder notices;
    PlaybackTestWave wave;
    wave.SetPath(dir.File("source.wav"));

    wave.PlayRange(-20, 300);

    const std::vector<float> expected(samples.begin(), samples.begin() + 2 * 300);
    EXPECT_TRUE(notices.shown.empty());
    EXPECT_EQ(AsSamples<float>(ReadPlaybackBytes(alsa.OutputPath())), expected);
    ExpectNothingOpen();
}

// ALSA loads a plugin module for each PCM it probes and unloads it afterwards. Some libraries
// those modules pull in (libavcodec's, under the A52 encoder plugin) allocate once per load and
// lose the pointer when unloaded, which LeakSanitizer reports against an unknown module at exit.
// Keeping the modules loaded keeps that memory reachable; the test process only.
void KeepAlsaPluginsLoaded()
{
    glob_t found{};
    if (glob("/usr/lib/*/alsa-lib/libasound_module_*.so", 0, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc; ++i)
            dlopen(found.gl_pathv[i], RTLD_LAZY | RTLD_NODELETE);
    }
    globfree(&found);
}

// With the system's full ALSA configuration (no sound card here, JACK and PulseAudio plugins
// installed), probing the devices makes ALSA and libjack complain; none of it may reach the
// terminal, and the play still goes to the default device.
TEST(PlayRangeQuiet, PrintsNothingOnStandardError)
{
    PlaybackTempDir dir;
    WritePlaybackWave16(dir.File("source.wav"), 2, 8000, SourceSamples(2, 0, 400));
    PlaybackAlsaConfig alsa(dir, PlaybackAlsaConfig::Kind::SystemWithSink);
    KeepAlsaPluginsLoaded();
    PlaybackNoticeRecorder notices;
    PlaybackTestWave wave;
    wave.SetPath(dir.File("source.wav"));

    const std::string printed = CaptureStderr([&] { wave.PlayRange(10, 390); });

    EXPECT_EQ(printed, "");
    EXPECT_TRUE(notices.shown.empty());
    EXPECT_EQ(AsSamples<int16_t>(ReadPlaybackBytes(alsa.OutputPath())), SourceSamples(2, 10, 390));
    const char* noStart = std::getenv("JACK_NO_START_SERVER");
    EXPECT_NE(noStart, nullptr) << "libjack would be allowed to start a server";
    ExpectNothingOpen();
}

// A play that may be stopped from another thread: stopped before it starts it plays nothing;
// stopped while it plays it ends early with what it played so far, a beginning of the range. Either
// way no text is shown and nothing stays open.
TEST(PlayRangeStop, AStoppedPlayEndsQuietlyWithABeginningOfTheRange)
{
    PlaybackTempDir dir;
    constexpr int kFrames = 48000;
    WritePlaybackWave16(dir.File("source.wav"), 1, 8000, SourceSamples(1, 0, kFrames));
    PlaybackNoticeRecorder notices;
    PlaybackTestWave wave;
    wave.SetPath(dir.File("source.wav"));
    {
        PlaybackAlsaConfig alsa(dir, PlaybackAlsaConfig::Kind::FileSink);
        const std::atomic<bool> stop{true};
        wave.PlayRange(0, kFrames, &stop);
        EXPECT_TRUE(AsSamples<int16_t>(ReadPlaybackBytes(alsa.OutputPath())).empty());
        ExpectNothingOpen();
    }
    {
        PlaybackAlsaConfig alsa(dir, PlaybackAlsaConfig::Kind::FileSink);
        std::atomic<bool> stop{false};
        std::thread stopper([&stop] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            stop = true;
        });
        wave.PlayRange(100, kFrames, &stop);
        stopper.join();
        const std::vector<int16_t> played = AsSamples<int16_t>(ReadPlaybackBytes(alsa.OutputPath()));
        const std::vector<int16_t> all = SourceSamples(1, 100, kFrames);
        ASSERT_LE(played.size(), all.size());
        EXPECT_TRUE(std::equal(played.begin(), played.end(), all.begin()))
            << "the frames played are the first frames of the range";
        ExpectNothingOpen();
    }
    EXPECT_TRUE(notices.shown.empty());
}

} // namespace
