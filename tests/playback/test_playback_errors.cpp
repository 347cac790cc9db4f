// Failures of PlayRange: each shows the device layer's text once with the warning icon (nothing when
// bShowMessages is false), plays nothing and leaves no device, file or stream open. Also the device
// layer's error texts and its commands on their own.
#include <cerrno>
#include <cstring>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <portaudio.h>
#include <sndfile.h>

#include "playback/playback_device.h"
#include "playback/support_playback.h"
#include "playback/support_playback_wave.h"

namespace {

// Fetches the layer's text for a code. A code with no text fails the current test and yields an
// empty string.
std::string TextOf(PlaybackError code)
{
    std::string text;
    EXPECT_TRUE(PlaybackGetErrorText(code, text)) << "no text for code " << code;
    return text;
}

// Each sample is i*11-5000, so 1000 samples run from -5000 to 5989, all within int16_t and all
// different.
std::vector<int16_t> Ramp(int samples)
{
    std::vector<int16_t> out;
    for (int i = 0; i < samples; ++i)
        out.push_back(static_cast<int16_t>(i * 11 - 5000));
    return out;
}

// A Sun/NeXT .au file: a sound file libsndfile reads, but not a WAVE file.
std::vector<uint8_t> AuFile()
{
    std::vector<uint8_t> out = {'.', 's', 'n', 'd', 0, 0, 0, 24, 0, 0, 0, 8, 0, 0, 0, 3,
                                0, 0, 0x1f, 0x40, 0, 0, 0, 1};
    out.insert(out.end(), 8, 0x10);
    return out;
}

// One way PlayRange can fail: the ALSA setup to use, the element handed to the wave, the range
// played and the text the notice must carry.
struct ErrorCase {
    const char* name;
    PlaybackAlsaConfig::Kind alsa;
    // Writes the element into the folder and returns its path.
    std::function<std::string(const PlaybackTempDir&)> makeElement;
    int32_t from, to;
    std::function<std::string()> expectedText;
};

// Lets gtest print a case by its name; the std::function members have no printable form.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Holds 1000 mono frames at 8000 Hz, so a start of 1500 lies past the end while 0..500 lies
// inside.
std::string ValidWave(const PlaybackTempDir& dir)
{
    WritePlaybackWave16(dir.File("source.wav"), 1, 8000, Ramp(1000));
    return dir.File("source.wav");
}

// Expected texts are produced by functions, so they are taken from libsndfile, the C library or
// the layer itself when a test runs.
const ErrorCase kErrorCases[] = {
    {"NoOutputDevice", PlaybackAlsaConfig::Kind::NoOutput, ValidWave, 0, 500,
     [] { return TextOf(PlaybackErrorCode(PlaybackDeviceError::NoOutputDevice)); }},
    {"MissingFile", PlaybackAlsaConfig::Kind::FileSink,
     [](const PlaybackTempDir& dir) { return dir.File("absent.wav"); }, 0, 500,
     [] { return std::string(std::strerror(ENOENT)); }},
    {"TextFile", PlaybackAlsaConfig::Kind::FileSink,
     [](const PlaybackTempDir& dir) {
         // Plain text under a .wav name: libsndfile rejects it as an unrecognised format, and that
         // library text is expected.
         WritePlaybackBytes(dir.File("notes.wav"), std::vector<uint8_t>(200, 'x'));
         return dir.File("notes.wav");
     },
     0, 500, [] { return std::string(sf_error_number(SF_ERR_UNRECOGNISED_FORMAT)); }},
    {"NotAWaveFile", PlaybackAlsaConfig::Kind::FileSink,
     [](const PlaybackTempDir& dir) {
         // libsndfile opens this file, but it is not WAVE, so the device layer's own NotWaveFile
         // text is expected.
         WritePlaybackBytes(dir.File("sound.au"), AuFile());
         return dir.File("sound.au");
     },
     0, 4, [] { return TextOf(PlaybackErrorCode(PlaybackDeviceError::NotWaveFile)); }},
    {"StartBeyondLength", PlaybackAlsaConfig::Kind::FileSink, ValidWave, 1500, 2000,
     [] { return TextOf(PlaybackErrorCode(PlaybackDeviceError::StartBeyondEnd)); }},
};

// Each error case runs twice, with bShowMessages on and off. The instantiation below names the
// runs, for example MissingFileShown and MissingFileSilent.
class PlayRangeFailure : public testing::TestWithParam<std::tuple<ErrorCase, bool>> {};

TEST_P(PlayRangeFailure, ReportsOnceAndLeavesNothingOpen)
{
    const auto& [c, bShow] = GetParam();
    PlaybackTempDir dir;
    const std::string element = c.makeElement(dir);
    PlaybackAlsaConfig alsa(dir, c.alsa);
    PlaybackNoticeRecorder notices;
    PlaybackTestWave wave;
    wave.bShowMessages = bShow;
    // The path is set directly instead of through Open, so that PlayRange itself meets the faulty
    // element.
    wave.SetPath(element);

    wave.PlayRange(c.from, c.to);

    if (bShow) {
        ASSERT_EQ(notices.shown.size(), 1u);
        EXPECT_EQ(notices.shown[0].first, c.expectedText());
        EXPECT_FALSE(notices.shown[0].first.empty());
        EXPECT_EQ(notices.shown[0].second, NoticeIcon::Warning);
    } else {
        EXPECT_TRUE(notices.shown.empty());
    }
    // Reading a missing or empty file gives nothing, so in either case no frame reached the sink.
    EXPECT_TRUE(ReadPlaybackBytes(alsa.OutputPath()).empty());
    // An id of zero shows that no device stays recorded in the wave's open parameters.
    EXPECT_EQ(wave.OpenParms().nDeviceId, 0);
    const PlaybackResources r = PlaybackOpenResources();
    EXPECT_EQ(r.nDevices, 0);
    EXPECT_EQ(r.nSoundFiles, 0);
    EXPECT_EQ(r.nStreams, 0);
    EXPECT_EQ(r.nAudioSessions, 0);
}

INSTANTIATE_TEST_SUITE_P(Playback, PlayRangeFailure, testing::Combine(testing::ValuesIn(kErrorCases), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<ErrorCase, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Shown" : "Silent");
                         });

// ---- the device layer on its own -------------------------------------------------------------

TEST(PlaybackErrorText, EveryLayerAnswersWithItsOwnText)
{
    // Gathered in a set: seven entries prove that no two of the layer's own errors share a text.
    std::set<std::string> own;
    for (auto e : {PlaybackDeviceError::UnknownDeviceType, PlaybackDeviceError::InvalidDeviceId,
                   PlaybackDeviceError::NotWaveFile, PlaybackDeviceError::NoOutputDevice,
                   PlaybackDeviceError::StartBeyondEnd, PlaybackDeviceError::BadRange,
                   PlaybackDeviceError::ReadFailed}) {
        const std::string text = TextOf(PlaybackErrorCode(e));
        EXPECT_FALSE(text.empty());
        own.insert(text);
    }
    EXPECT_EQ(own.size(), 7u) << "two of the layer's own errors share a text";

    // PortAudio codes count from paNotInitialized, so a code maps to the base plus its distance
    // from paNotInitialized, and paNotInitialized maps to the base itself.
    EXPECT_EQ(TextOf(kPlaybackPortAudioErrorBase + static_cast<PlaybackError>(paInvalidChannelCount - paNotInitialized)),
              Pa_GetErrorText(paInvalidChannelCount));
    EXPECT_EQ(TextOf(kPlaybackPortAudioErrorBase), Pa_GetErrorText(paNotInitialized));
    // libsndfile error numbers and errno values are plain offsets from their bases.
    EXPECT_EQ(TextOf(kPlaybackSoundFileErrorBase + SF_ERR_MALFORMED_FILE), sf_error_number(SF_ERR_MALFORMED_FILE));
    EXPECT_EQ(TextOf(kPlaybackSystemErrorBase + EACCES), std::strerror(EACCES));
}

TEST(PlaybackErrorText, UnknownCodesHaveNoText)
{
    // For success, the bare bases and these other codes, no text is found and the out-parameter
    // keeps its old value.
    for (PlaybackError code : {kPlaybackOk, kPlaybackDeviceErrorBase, kPlaybackDeviceErrorBase + 0xEFF,
                               kPlaybackSoundFileErrorBase,
                               kPlaybackPortAudioErrorBase + 0xFFF, PlaybackError{0x7F000000}}) {
        std::string text = "unchanged";
        EXPECT_FALSE(PlaybackGetErrorText(code, text)) << "code " << code;
        EXPECT_EQ(text, "unchanged");
    }
}

TEST(PlaybackDeviceCommands, LengthFollowsTheTimeFormat)
{
    PlaybackTempDir dir;
    WritePlaybackWave16(dir.File("source.wav"), 2, 8000, Ramp(2 * 1000));
    PlaybackAlsaConfig alsa(dir, PlaybackAlsaConfig::Kind::FileSink);
    // The id starts at 0, and a successful PlaybackOpen sets it to a nonzero value.
    PlaybackOpenParms parms{"waveaudio", dir.File("source.wav"), 0};
    ASSERT_EQ(PlaybackOpen(parms), kPlaybackOk);
    EXPECT_NE(parms.nDeviceId, 0);
    uint32_t length = 0;
    EXPECT_EQ(PlaybackStatusLength(parms.nDeviceId, length), kPlaybackOk);
    // 2000 samples over 2 channels make 1000 frames. At 8000 Hz that is 125, since milliseconds
    // are the default unit.
    EXPECT_EQ(length, 125u) << "a device opens in milliseconds";
    EXPECT_EQ(PlaybackSetTimeFormat(parms.nDeviceId, PlaybackTimeFormat::Samples), kPlaybackOk);
    EXPECT_EQ(PlaybackStatusLength(parms.nDeviceId, length), kPlaybackOk);
    EXPECT_EQ(length, 1000u);
    // Counted in samples, the file has 1000 frames. An end of 1001 runs past it and an end of 9
    // comes before the start of 10, so both give BadRange. A start of 1001 gives StartBeyondEnd
    // instead.
    EXPECT_EQ(PlaybackPlay(parms.nDeviceId, 10, 1001), PlaybackErrorCode(PlaybackDeviceError::BadRange));
    EXPECT_EQ(PlaybackPlay(parms.nDeviceId, 10, 9), PlaybackErrorCode(PlaybackDeviceError::BadRange));
    EXPECT_EQ(PlaybackPlay(parms.nDeviceId, 1001, 1001), PlaybackErrorCode(PlaybackDeviceError::StartBeyondEnd));
    // The refused plays leave the device open. The first close succeeds; a second close or a play
    // on that id no longer finds it.
    EXPECT_EQ(PlaybackOpenResources().nDevices, 1);
    EXPECT_EQ(PlaybackClose(parms.nDeviceId), kPlaybackOk);
    EXPECT_EQ(PlaybackClose(parms.nDeviceId), PlaybackErrorCode(PlaybackDeviceError::InvalidDeviceId));
    EXPECT_EQ(PlaybackPlay(parms.nDeviceId, 0, 1), PlaybackErrorCode(PlaybackDeviceError::InvalidDeviceId));
    // No play succeeded, so nothing reached the sink and no audio session remains.
    EXPECT_TRUE(ReadPlaybackBytes(alsa.OutputPath()).empty());
    EXPECT_EQ(PlaybackOpenResources().nAudioSessions, 0);
}

TEST(PlaybackDeviceCommands, OnlyTheWaveaudioTypeOpens)
{
    PlaybackTempDir dir;
    WritePlaybackWave16(dir.File("source.wav"), 1, 8000, Ramp(100));
    // A type other than waveaudio is refused with no sound file left open, and the preset id of 7
    // is reset to 0.
    PlaybackOpenParms parms{"cdaudio", dir.File("source.wav"), 7};
    EXPECT_EQ(PlaybackOpen(parms), PlaybackErrorCode(PlaybackDeviceError::UnknownDeviceType));
    EXPECT_EQ(parms.nDeviceId, 0);
    EXPECT_EQ(PlaybackOpenResources().nSoundFiles, 0);
}

} // namespace
