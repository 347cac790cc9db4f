// Playback of files read through libsndfile (FLAC, AIFF, Ogg Vorbis, Opus, MP3), through the device
// layer into ALSA's file plugin: a range in the middle and one past the end play the frames of a
// reading from the start, as 16-bit samples for 16-bit PCM and MP3 and as floats otherwise, and end
// where the analysed frames end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include <sndfile.h>

#include "playback/playback_device.h"
#include "playback/sndfile_frames.h"
#include "playback/support_playback.h"
#include "sound/support_formats.h"
#include "sound/xwave.h"

namespace {

class PlayFormat : public ::testing::TestWithParam<const char*> {};

template <typename Sample>
void CheckRanges(const FormatCase& c, const FormatFixture& fx)
{
    const std::vector<Sample> reference = SndfileFrames<Sample>(fx.path);
    ASSERT_FALSE(reference.empty());
    PlaybackTempDir sinkDir;
    PlaybackAlsaConfig alsa(sinkDir, PlaybackAlsaConfig::Kind::FileSink);
    PlaybackNoticeRecorder notices;
    CXWave wave;
    ASSERT_TRUE(wave.Open(fx.path));
    const int32_t count = wave.GetSampleCount();
    ASSERT_LE(int64_t{count} * c.nChannels, static_cast<int64_t>(reference.size()));
    // In the middle (behind a first play, so the file is read again), then past the end.
    for (const auto& [from, to] : {std::pair<int32_t, int32_t>{count / 2 + 1234, count / 2 + 4321},
                                   {1000, 3000}, {count - 700, count + 1000}}) {
        std::remove(alsa.OutputPath().c_str());
        wave.PlayRange(from, to);
        ASSERT_TRUE(notices.shown.empty()) << notices.shown.front().first;
        const int32_t end = std::min(to, count);
        const std::vector<Sample> expected(reference.begin() + int64_t{from} * c.nChannels,
                                           reference.begin() + int64_t{end} * c.nChannels);
        const std::vector<Sample> played = SamplesOfBytes<Sample>(ReadPlaybackBytes(alsa.OutputPath()));
        ASSERT_EQ(played.size(), expected.size()) << "range " << from << " .. " << to;
        EXPECT_TRUE(played == expected) << "range " << from << " .. " << to;
    }
    const PlaybackResources r = PlaybackOpenResources();
    EXPECT_EQ(r.nDevices + r.nSoundFiles + r.nStreams + r.nAudioSessions, 0);
}

TEST_P(PlayFormat, PlaysTheFramesOfAReadingFromTheStart)
{
    const FormatCase* c = nullptr;
    for (const FormatCase& k : FormatCases())
        if (std::string(k.name) == GetParam())
            c = &k;
    ASSERT_NE(c, nullptr);
    TempDir dir;
    const FormatFixture fx = MakeFormatFixture(*c, dir);
    ASSERT_FALSE(fx.path.empty());
    // 16-bit PCM and MPEG audio play as 16-bit samples; the rest as floats.
    if ((c->bLossless && c->nBits == 16) || std::string(c->extension) == "mp3")
        CheckRanges<int16_t>(*c, fx);
    else
        CheckRanges<float>(*c, fx);
}

INSTANTIATE_TEST_SUITE_P(Formats, PlayFormat,
                         ::testing::Values("FlacStereo16", "FlacStereo24", "AiffStereo16", "VorbisStereo",
                                           "OpusStereo", "Mp3Stereo", "Mp3Mono"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// In this MP3 file libsndfile's seek misses (see the reader's test of it): a range in the middle
// plays the frames of a reading from the start all the same.
TEST(PlayFormatMp3, PlaysTheFramesOfAReadingFromTheStartWhereSeeksMiss)
{
    TempDir dir;
    FormatFixture fx;
    fx.path = MakeMp3WithInexactSeeks(dir);
    ASSERT_FALSE(fx.path.empty());
    const FormatCase c{"Mp3Inexact", "mp3", 1, 16, false, 0};
    CheckRanges<int16_t>(c, fx);
}

} // namespace
