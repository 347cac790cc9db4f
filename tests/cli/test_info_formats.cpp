// trevask-cli info on files read through libsndfile: the container and the encoding as libsndfile
// names them, the bits of the stored samples (none for MP3), and the frames the reader counts.
#include <gtest/gtest.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "support_cli.h"

namespace {

TEST(InfoFormats, NamesContainerAndEncoding)
{
    TempDir dir;
    const std::string wav = dir.File("mono.wav");
    WriteWholeFile(wav, Pcm16File(TestSamples(22050, 0.1, 0.2, 1), 1, 44100));
    for (const char* ext : {"flac", "mp3"}) {
        const std::string command = "sox '" + wav + "' '" + dir.File(std::string("mono.") + ext) + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << ext;
    }
    const CliRun run = RunCli({"info", "--json", dir.File("mono.flac"), dir.File("mono.mp3")});
    ASSERT_EQ(run.nStatus, 0) << run.err;
    const auto all = nlohmann::json::parse(run.out);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]["encoding"], "FLAC (Free Lossless Audio Codec), Signed 16 bit PCM");
    EXPECT_EQ(all[0]["bits"], 16);
    EXPECT_EQ(all[0]["frames"], 22050);
    EXPECT_EQ(all[0]["rate"], 44100);
    EXPECT_EQ(all[1]["encoding"], "MPEG-1/2 Audio, MPEG Layer III");
    EXPECT_EQ(all[1]["bits"], 0);
    EXPECT_EQ(all[1]["channels"], 1);
}

} // namespace
