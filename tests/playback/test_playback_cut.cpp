// Files cut short or never finished (the reader's table of cuts): playback reads the file by path;
// it plays the frames present, and a range beyond them is clamped to them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "playback/support_playback.h"
#include "sound/support_cut.h"
#include "sound/xwave.h"

namespace {

class PlayCutFile : public ::testing::TestWithParam<CutCase> {};

TEST_P(PlayCutFile, PlaysTheFramesPresent)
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
    const std::vector<int16_t> s = CutSource();
    std::vector<int16_t> got(played.size() / 2);
    if (!got.empty())
        std::memcpy(got.data(), played.data(), got.size() * 2);
    EXPECT_EQ(got, std::vector<int16_t>(s.begin() + from, s.begin() + c.nFrames));
}

INSTANTIATE_TEST_SUITE_P(Cuts, PlayCutFile, ::testing::ValuesIn(OpenedCuts()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
