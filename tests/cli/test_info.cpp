// trevask-cli info: the format of each file, or the reader's reason for refusing it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support_cli.h"

namespace {

// Each test gets a fresh TempDir in which SetUp writes four files: a mono 16-bit file, a stereo
// file with a chunk after its data, an extensible float file, and a five-byte text that is not a
// RIFF file.
class InfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 22050 frames at 44100 Hz give the 0.5 second duration, and at two bytes per frame they
        // give the 44100 data bytes that JsonGivesTheFormatOfEachFile checks.
        WriteWholeFile(dir.File("mono.wav"), Pcm16File(TestSamples(22050, 0.1, 0.2, 1), 1, 44100));
        // The stereo file has a chunk after its data, and its data_size of 12000 must leave that
        // chunk out.
        WriteWholeFile(dir.File("stereo.wav"), Pcm16File(TestSamples(3000, 0.1, 0.2, 1, 2), 2, 8000, true));
        // These ten 32-bit floats make 40 data bytes, which are read back as 10 frames.
        Bytes floats;
        for (int i = 0; i < 10; ++i)
            AppendLE32(floats, 0x3f000000); // 0.5f
        WriteWholeFile(dir.File("float.wav"),
                       Riff("WAVE", [&] {
                           Bytes body = Chunk("fmt ", ExtensibleFmtPayload(1, 96000, 4, 32, 3));
                           Append(body, Chunk("data", floats));
                           return body;
                       }()));
        // These are only five bytes with no RIFF structure, so the reader refuses the file; the
        // refusal test relies on this.
        WriteWholeFile(dir.File("text.wav"), Bytes{'h', 'e', 'l', 'l', 'o'});
    }
    TempDir dir;
};

TEST_F(InfoTest, JsonGivesTheFormatOfEachFile)
{
    const CliRun run = RunCli({"info", "--json", dir.File("mono.wav"), dir.File("stereo.wav"), dir.File("float.wav")});
    ASSERT_EQ(run.nStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The output is a JSON array with one object per file, in the order the paths were given.
    const auto all = nlohmann::json::parse(run.out);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]["path"], dir.File("mono.wav"));
    EXPECT_EQ(all[0]["rate"], 44100);
    EXPECT_EQ(all[0]["channels"], 1);
    EXPECT_EQ(all[0]["bits"], 16);
    EXPECT_EQ(all[0]["encoding"], "PCM");
    EXPECT_EQ(all[0]["frames"], 22050);
    // 22050 / 44100 is exactly 0.5, so an exact comparison of doubles holds.
    EXPECT_EQ(all[0]["duration"].get<double>(), 0.5);
    // 44 is the 12-byte RIFF header, plus an 8-byte fmt chunk header, a 16-byte fmt payload and
    // the 8-byte data chunk header.
    EXPECT_EQ(all[0]["data_offset"], 44);
    EXPECT_EQ(all[0]["data_size"], 44100);
    EXPECT_EQ(all[1]["channels"], 2);
    EXPECT_EQ(all[1]["frames"], 3000);
    // 3000 frames × 2 channels × 2 bytes = 12000.
    EXPECT_EQ(all[1]["data_size"], 12000) << "the chunk after the data is not counted";
    EXPECT_EQ(all[2]["encoding"], "extensible IEEE float");
    EXPECT_EQ(all[2]["bits"], 32);
    EXPECT_EQ(all[2]["frames"], 10);
    // This is the same sum as for the mono file, but the extensible fmt payload is 40 bytes
    // instead of 16.
    EXPECT_EQ(all[2]["data_offset"], 12 + 8 + 40 + 8);
}

// The encoding is the one the reader resolved when it opened the file.
TEST_F(InfoTest, NamesTheEncodingTheReaderDecodes)
{
    struct Case {
        const char* name;
        Bytes fmt;
        const char* encoding;
    };
    // Each case becomes a minimal RIFF file built from its fmt payload and 24 data bytes, and the
    // encoding name the reader resolves is expected back.
    const Case cases[] = {
        {"alaw.wav", FmtPayload(6, 1, 8000, 1, 8), "A-law"},
        {"mulaw.wav", FmtPayload(7, 2, 8000, 2, 8), "mu-law"},
        {"pcm8.wav", FmtPayload(1, 1, 8000, 1, 8), "PCM"},
        {"float64.wav", FmtPayload(3, 1, 8000, 8, 64), "IEEE float"},
        {"pcm24x.wav", ExtensibleFmtPayload(2, 8000, 6, 24, 1), "extensible PCM"},
    };
    std::vector<std::string> args = {"info", "--json"};
    for (const Case& c : cases) {
        WriteWholeFile(dir.File(c.name), Riff("WAVE", [&] {
                           Bytes body = Chunk("fmt ", c.fmt);
                           Append(body, Chunk("data", Bytes(24, 0x55)));
                           return body;
                       }()));
        args.push_back(dir.File(c.name));
    }
    const CliRun run = RunCli(args);
    ASSERT_EQ(run.nStatus, 0) << run.err;
    const auto all = nlohmann::json::parse(run.out);
    // Every file must be listed so that all[i] lines up with cases[i].
    ASSERT_EQ(all.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(all[i]["encoding"], cases[i].encoding) << cases[i].name;
    // In an English locale the plain-text form prints the same name on an indented line.
    const CliRun text = RunCli({"info", dir.File("alaw.wav")}, {}, "en_US.UTF-8");
    EXPECT_NE(text.out.find("  encoding: A-law\n"), std::string::npos) << text.out;
}

TEST_F(InfoTest, TextFollowsTheLanguageOfTheLocale)
{
    const CliRun ru = RunCli({"info", dir.File("mono.wav")}, {}, "ru_RU.UTF-8");
    ASSERT_EQ(ru.nStatus, 0);
    EXPECT_NE(ru.out.find("частота дискретизации: 44100 Гц"), std::string::npos) << ru.out;
    EXPECT_NE(ru.out.find("длительность: 0.500 с"), std::string::npos) << ru.out;
    EXPECT_NE(ru.out.find("данные: смещение 44, размер 44100 байт"), std::string::npos) << ru.out;
    // The C locale gives the same text as ru_RU, so Russian is the language used when no other one
    // is set.
    EXPECT_EQ(RunCli({"info", dir.File("mono.wav")}, {}, "C").out, ru.out) << "the C locale is Russian";
    const CliRun en = RunCli({"info", dir.File("mono.wav")}, {}, "en_GB.UTF-8");
    EXPECT_NE(en.out.find("sample rate: 44100 Hz"), std::string::npos) << en.out;
    EXPECT_NE(en.out.find("frames: 22050"), std::string::npos) << en.out;
}

TEST_F(InfoTest, ARefusedFileGivesTheProgramsTextAndStatusOneButTheOthersAreListed)
{
    const std::string text = dir.File("text.wav");
    // A refused file does not stop the run. Each refused file gets two error lines, first the WAVE
    // reader's message and then why libsndfile also fails, while mono.wav is still listed on
    // standard output and the status becomes 1.
    const CliRun run = RunCli({"info", text, dir.File("mono.wav"), dir.File("none.wav")});
    EXPECT_EQ(run.nStatus, 1);
    EXPECT_EQ(run.err, WaveMessage(text, "265 = MMIOERR_CHUNKNOTFOUND") + "\n" + text +
                           ": это не файл RIFF/WAVE (он начинается с «hell»), и libsndfile его тоже не читает\n" +
                           WaveMessage(dir.File("none.wav"), "Файл не открывается.") + "\n" + dir.File("none.wav") +
                           ": нет такого файла или папки\n");
    EXPECT_NE(run.out.find(dir.File("mono.wav")), std::string::npos);

    // With --json a refused file still gets an entry, and its error field carries both messages in
    // English, joined by a newline.
    const CliRun en = RunCli({"info", "--json", dir.File("none.wav")}, {}, "en_US.UTF-8");
    EXPECT_EQ(en.nStatus, 1);
    const auto all = nlohmann::json::parse(en.out);
    EXPECT_EQ(all[0]["error"], "Message about the sound file - " + dir.File("none.wav") + ":\nThe file cannot be opened.\n" +
                                   dir.File("none.wav") + ": No such file or directory");
}

TEST(InfoUsage, MissingFilesOrUnknownOptionsAreUsageErrors)
{
    // No arguments, an unknown command, an unknown option and a missing file list are all usage
    // errors. Each gives status 2, nothing on standard output, and the Russian message, since no
    // locale is passed.
    for (const auto& args : std::vector<std::vector<std::string>>{{"info"}, {"info", "--bogus", "a.wav"}, {}, {"nonsense"}}) {
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.nStatus, 2) << run.err;
        EXPECT_NE(run.err.find("ошибка в командной строке"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    const CliRun help = RunCli({"--help"}, {}, "en_US.UTF-8");
    EXPECT_EQ(help.nStatus, 0);
    for (const char* command : {"info", "spectrum", "synth", "replay", "batch"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
    EXPECT_NE(help.out.find("Exit status: 0 success, 1 a file or job failed, 2 a usage error."), std::string::npos);
}

// Every command and every long option that --help lists is in the manual page.
TEST(Manual, NamesEveryCommandAndOption)
{
    const Bytes page = ReadWholeFile(TREVASK_CLI_MANUAL);
    std::string manual(page.begin(), page.end());
    // roff writes a minus sign as a backslash and a hyphen, so turning each one into a plain
    // hyphen lets option names match the help text as typed.
    for (size_t at; (at = manual.find("\\-")) != std::string::npos;)
        manual.replace(at, 2, "-"); // roff's minus sign
    for (const char* command : {"info", "spectrum", "synth", "replay", "batch", "stft", "spectrogram"}) {
        EXPECT_NE(manual.find(std::string(".B trevask-cli ") + command), std::string::npos) << command;
        const CliRun help = RunCli({command, "--help"}, {}, "en_US.UTF-8");
        ASSERT_EQ(help.nStatus, 0) << command;
        // Each "--" in a command's help is taken as the start of an option name, which ends at a
        // space, comma, '=' or newline. When none follows, npos makes substr run to the end of the
        // text.
        for (size_t at = help.out.find("--"); at != std::string::npos; at = help.out.find("--", at + 2)) {
            const size_t end = help.out.find_first_of(" ,=\n", at);
            const std::string option = help.out.substr(at, end - at);
            if (option != "--help") {
                EXPECT_NE(manual.find(option), std::string::npos) << command << " " << option;
            }
        }
    }
}

} // namespace
