// Playback of every encoding the reader decodes, through the device layer into ALSA's file plugin:
// the played frames are the decoded frames (sox's decoding for mu-law and A-law, libsndfile's for
// the block-compressed encodings, which the reader's own values are checked against elsewhere),
// and a range past the end of a block-compressed file stops where its frames of sound end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "playback/playback_device.h"
#include "playback/support_playback.h"
#include "sound/xwave.h"
#include "sound/support_encoded.h"

namespace {

std::vector<int16_t> AsSamples(const std::vector<uint8_t>& bytes)
{
    std::vector<int16_t> out(bytes.size() / 2);
    if (!out.empty())
        std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

class PlayEncoded : public ::testing::TestWithParam<EncodedCase> {};

TEST_P(PlayEncoded, PlaysTheDecodedFramesOfTheRange)
{
    TempDir dir;
    const EncodedFixture fx = MakeEncodedFixture(GetParam(), dir, "f.wav");
    ASSERT_FALSE(fx.path.empty());
    PlaybackTempDir sinkDir;
    PlaybackAlsaConfig alsa(sinkDir, PlaybackAlsaConfig::Kind::FileSink);
    PlaybackNoticeRecorder notices;
    CXWave wave;
    ASSERT_TRUE(wave.Open(fx.path));
    const int32_t count = wave.GetSampleCount();

    // A window inside the data, then one that reaches past its end.
    for (const auto& [from, to] : {std::pair<int32_t, int32_t>{1000, 1000 + 1024}, {count - 300, count + 724}}) {
        std::remove(alsa.OutputPath().c_str());
        wave.PlayRange(from, to);
        ASSERT_TRUE(notices.shown.empty()) << notices.shown.front().first;
        const int32_t end = std::min(to, count);
        const std::vector<int16_t> expected(fx.reference.begin() + int64_t{from} * fx.nChannels,
                                            fx.reference.begin() + int64_t{end} * fx.nChannels);
        const std::vector<int16_t> played = AsSamples(ReadPlaybackBytes(alsa.OutputPath()));
        ASSERT_EQ(played.size(), expected.size()) << "range " << from << " .. " << to;
        EXPECT_EQ(played, expected) << "range " << from << " .. " << to;
    }
    const PlaybackResources r = PlaybackOpenResources();
    EXPECT_EQ(r.nDevices + r.nSoundFiles + r.nStreams + r.nAudioSessions, 0);
}

INSTANTIATE_TEST_SUITE_P(Sox, PlayEncoded, ::testing::ValuesIn(EncodedCases()),
                         [](const ::testing::TestParamInfo<EncodedCase>& info) { return std::string(info.param.name); });

} // namespace
