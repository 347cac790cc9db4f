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
    // sox converts the mono WAVE file into FLAC and MP3 beside it, and the test stops if either
    // conversion does not exit with 0.
    for (const char* ext : {"flac", "mp3"}) {
        const std::string command = "sox '" + wav + "' '" + dir.File(std::string("mono.") + ext) + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << ext;
    }
    const CliRun run = RunCli({"info", "--json", dir.File("mono.flac"), dir.File("mono.mp3")});
    ASSERT_EQ(run.nStatus, 0) << run.err;
    const auto all = nlohmann::json::parse(run.out);
    ASSERT_EQ(all.size(), 2u);
    // For these files the encoding is libsndfile's container name and sample format, joined by a
    // comma.
    EXPECT_EQ(all[0]["encoding"], "FLAC (Free Lossless Audio Codec), Signed 16 bit PCM");
    EXPECT_EQ(all[0]["bits"], 16);
    EXPECT_EQ(all[0]["frames"], 22050);
    EXPECT_EQ(all[0]["rate"], 44100);
    EXPECT_EQ(all[1]["encoding"], "MPEG-1/2 Audio, MPEG Layer III");
    // MP3 stores no sample width, so bits is 0.
    EXPECT_EQ(all[1]["bits"], 0);
    EXPECT_EQ(all[1]["channels"], 1);
}

// Every encoding the reader decodes is named, whoever wrote the file (sox for the block-coded ones).
TEST(InfoFormats, NamesEveryEncodingTheReaderDecodes)
{
    TempDir dir;
    const std::string wav = dir.File("pcm.wav");
    WriteWholeFile(wav, Pcm16File(TestSamples(4000, 0.1, 0.2, 1), 1, 8000));
    // Each pair holds a sox encoding option and the name info should give for the file sox writes
    // with it.
    const std::pair<const char*, const char*> soxMade[] = {
        {"ima-adpcm", "IMA ADPCM"}, {"ms-adpcm", "MS ADPCM"}, {"gsm-full-rate", "GSM 6.10"},
        {"u-law", "mu-law"},        {"a-law", "A-law"},
    };
    std::vector<std::string> args = {"info", "--json"};
    for (const auto& [encoding, name] : soxMade) {
        const std::string out = dir.File(std::string(encoding) + ".wav");
        const std::string command = "sox '" + wav + "' -e " + encoding + " '" + out + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << encoding;
        args.push_back(out);
    }
    // This extensible fmt chunk is written by hand rather than by sox, and its name must carry the
    // "extensible" prefix.
    WriteWholeFile(dir.File("xmulaw.wav"), Riff("WAVE", [&] {
                       Bytes body = Chunk("fmt ", ExtensibleFmtPayload(1, 8000, 1, 8, 7));
                       Append(body, Chunk("data", Bytes(80, 0x55)));
                       return body;
                   }()));
    args.push_back(dir.File("xmulaw.wav"));
    const CliRun run = RunCli(args);
    ASSERT_EQ(run.nStatus, 0) << run.err;
    const auto all = nlohmann::json::parse(run.out);
    ASSERT_EQ(all.size(), std::size(soxMade) + 1);
    for (size_t i = 0; i < std::size(soxMade); ++i) {
        EXPECT_EQ(all[i]["encoding"], soxMade[i].second) << soxMade[i].first;
        // A file sox wrote whole must not be reported as cut short.
        EXPECT_EQ(all[i]["cut_short"], false) << soxMade[i].first;
    }
    EXPECT_EQ(all.back()["encoding"], "extensible mu-law");
}

// A data chunk the end of the file cuts short is said to be, with what it declares and what is
// there; durations are given in seconds to the millisecond.
TEST(InfoFormats, SaysWhenTheDataIsCutShort)
{
    TempDir dir;
    Bytes whole = Pcm16File(TestSamples(9873, 0.1, 0.2, 1), 1, 8000);
    WriteWholeFile(dir.File("whole.wav"), whole);
    // The file holds 9873 mono 16-bit frames, so removing 2·873 − 1 = 1745 bytes leaves 9000 whole
    // frames and one byte, or 18001 data bytes, which data_present checks.
    whole.resize(whole.size() - (2 * 873 - 1)); // 9000 whole frames and one byte of the next
    WriteWholeFile(dir.File("cut.wav"), whole);
    ASSERT_EQ(std::system(("sox '" + dir.File("whole.wav") + "' -e ima-adpcm '" + dir.File("ima.wav") + "' 2>/dev/null").c_str()), 0);
    Bytes ima = ReadWholeFile(dir.File("ima.wav"));
    const size_t imaSize = ima.size();
    // The test expects the IMA ADPCM data chunk to run to the end of the file, so all 300 removed
    // bytes come out of it.
    ima.resize(imaSize - 300);
    WriteWholeFile(dir.File("imacut.wav"), ima);

    const CliRun whole1 = RunCli({"info", dir.File("whole.wav")}, {}, "en_US.UTF-8");
    ASSERT_EQ(whole1.nStatus, 0) << whole1.err;
    // 9873 / 8000 = 1.234125 s, which is printed to the millisecond as 1.234.
    EXPECT_NE(whole1.out.find("  duration: 1.234 s\n"), std::string::npos) << whole1.out;
    EXPECT_EQ(whole1.out.find("cut short"), std::string::npos) << whole1.out;

    const CliRun cut = RunCli({"info", dir.File("cut.wav"), dir.File("imacut.wav")}, {}, "en_US.UTF-8");
    ASSERT_EQ(cut.nStatus, 0) << cut.err;
    // Only the 9000 whole frames count toward the duration: 9000 / 8000 = 1.125 s, and the stray
    // byte adds nothing.
    EXPECT_NE(cut.out.find("  duration: 1.125 s\n"), std::string::npos) << cut.out;
    EXPECT_NE(cut.out.find("  data cut short by the end of the file: 9873 frames declared, 9000 present\n"),
              std::string::npos)
        << cut.out;
    const auto json = nlohmann::json::parse(RunCli({"info", "--json", dir.File("cut.wav"), dir.File("imacut.wav")}).out);
    EXPECT_EQ(json[0]["cut_short"], true);
    EXPECT_EQ(json[0]["declared_frames"], 9873);
    EXPECT_EQ(json[0]["frames"], 9000);
    EXPECT_EQ(json[0]["data_present"], 2 * 9000 + 1);
    EXPECT_EQ(json[1]["cut_short"], true);
    const uint64_t declared = json[1]["data_size"];
    EXPECT_EQ(json[1]["data_present"], declared - 300);
    // The block-coded file reports its declared and present sizes only in bytes, never in frames.
    EXPECT_FALSE(json[1].contains("declared_frames")) << "a block-coded chunk is measured in bytes";
    EXPECT_NE(cut.out.find("  data cut short by the end of the file: " + std::to_string(declared) + " bytes declared, " +
                           std::to_string(declared - 300) + " present\n"),
              std::string::npos)
        << cut.out;
    // Under a Russian locale the cut-short line follows that locale's language and states the same
    // counts.
    const CliRun ru = RunCli({"info", dir.File("cut.wav")}, {}, "ru_RU.UTF-8");
    EXPECT_NE(ru.out.find("данные обрезаны концом файла: заявлено кадров 9873, есть 9000"), std::string::npos) << ru.out;
}

} // namespace
