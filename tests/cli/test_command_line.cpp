// The command line's rules in plain words: whole numbers are decimal and within a stated range, the
// workers have a cap, an unknown command is named with the nearest one, "help" is --help, and a
// table's format follows its name's extension in any case. Exit 2 for each refusal, with the whole
// message checked, and no file made.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/option_checks.h"
#include "core/messages.h"
#include "support_cli.h"

namespace {

struct LineCase {
    const char* name;
    std::vector<std::string> args;
    std::string says; // the reason, inside the usage error's frame (English)
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class CommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, IsAUsageErrorInPlainWords)
{
    const LineCase& c = GetParam();
    TempDir dir;
    WriteWholeFile(dir.File("a.wav"), Pcm16File(TestSamples(3000, 0.05, 0.4, 1), 1, 8000));
    WriteWholeFile(dir.File("j.csv"), Bytes{'x'});
    const CliRun run = RunCli(c.args, dir.Path().string(), "en_US.UTF-8");
    EXPECT_EQ(run.nStatus, 2);
    EXPECT_EQ(run.err, Text(Msg::UsageError, Language::English, {c.says}) + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.wav", "j.csv"}));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        LineCase{"HexadecimalN", {"spectrum", "a.wav", "--n", "0x40", "-o", "s.csv"},
                 "N must be one of 64, 256, 1024, 4096, 16384, 65536, not 0x40."},
        LineCase{"HexadecimalPosition", {"spectrum", "a.wav", "--n", "64", "--pos", "0x40", "-o", "s.csv"},
                 "--pos: \"0x40\" is not a whole decimal number (from 0 to 2147483647 is allowed)"},
        LineCase{"NegativePosition", {"spectrum", "a.wav", "--n", "64", "--pos", "-1", "-o", "s.csv"},
                 "--pos: \"-1\" is not a whole decimal number (from 0 to 2147483647 is allowed)"},
        LineCase{"PositionBeyond32Bits", {"spectrum", "a.wav", "--n", "64", "--pos", "4294967296", "-o", "s.csv"},
                 "--pos: 4294967296 is out of range: from 0 to 2147483647 is allowed"},
        LineCase{"NoWorkers", {"batch", "j.csv", "-j", "0"}, "--threads: 0 is out of range: from 1 to 256 is allowed"},
        LineCase{"WorkersPastTheCap", {"batch", "j.csv", "-j", "257"},
                 "--threads: 257 is out of range: from 1 to 256 is allowed"},
        LineCase{"WorkersInHexadecimal", {"stft", "a.wav", "-o", "o.wav", "-j", "0x2"},
                 "--threads: \"0x2\" is not a whole decimal number (from 1 to 256 is allowed)"},
        LineCase{"UnknownCommand", {"infos", "a.wav"},
                 "unknown command \"infos\"; did you mean \"info\"? trevask-cli --help lists every command."},
        LineCase{"UnknownCommandFarFromAll", {"synthesize", "a.wav"},
                 "unknown command \"synthesize\"; did you mean \"synth\"? trevask-cli --help lists every command."},
        LineCase{"NoCommand", {}, "no command given (info, spectrum, synth, replay, batch, ...); trevask-cli --help lists them all"},
        LineCase{"RequiredOption", {"spectrum", "a.wav"}, "--n is required"},
        LineCase{"ArgumentNotExpected", {"replay", "r.json", "--bogus"}, "arguments not expected: --bogus"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, HelpIsTheHelpOption)
{
    const CliRun help = RunCli({"help"}, {}, "en_US.UTF-8");
    EXPECT_EQ(help.nStatus, 0) << help.err;
    EXPECT_EQ(help.out, RunCli({"--help"}, {}, "en_US.UTF-8").out);
    const CliRun synth = RunCli({"help", "synth"}, {}, "en_US.UTF-8");
    EXPECT_EQ(synth.nStatus, 0) << synth.err;
    EXPECT_EQ(synth.out, RunCli({"synth", "--help"}, {}, "en_US.UTF-8").out);
}

// A table's format follows the extension of its name, whatever its case.
TEST(CommandLine, TheFormatFollowsTheExtensionInAnyCase)
{
    TempDir dir;
    WriteWholeFile(dir.File("a.wav"), Pcm16File(TestSamples(3000, 0.05, 0.4, 1), 1, 8000));
    for (const char* name : {"t.JSON", "u.Json", "v.json"}) {
        ASSERT_EQ(RunCli({"spectrum", "a.wav", "--n", "64", "-o", name}, dir.Path().string()).nStatus, 0) << name;
        const Bytes bytes = ReadWholeFile(dir.File(name));
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes[0], '{') << name << " is JSON";
    }
    ASSERT_EQ(RunCli({"spectrum", "a.wav", "--n", "64", "-o", "w.CSV"}, dir.Path().string()).nStatus, 0);
    EXPECT_EQ(ReadWholeFile(dir.File("w.CSV"))[0], 'b') << "a CSV table begins with its header";
    // A jobs file's name and a job's output are read the same way.
    const std::string jobs = "kind,file1,n,output\nspectrum,a.wav,64,x.JSON\n";
    WriteWholeFile(dir.File("J.JSON.CSV"), Bytes(jobs.begin(), jobs.end()));
    ASSERT_EQ(RunCli({"batch", "J.JSON.CSV"}, dir.Path().string()).nStatus, 0);
    EXPECT_EQ(ReadWholeFile(dir.File("x.JSON"))[0], '{');
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.JSON.json"))) << "a JSON table has no sidecar";
}

TEST(CommandLine, NearestNameAndExtension)
{
    EXPECT_EQ(NearestName("spectrm", {"info", "spectrum", "spectrogram"}), "spectrum");
    EXPECT_EQ(NearestName("REPLAY", {"replay", "batch"}), "replay");
    EXPECT_TRUE(HasExtension("a.JsOn", ".json"));
    EXPECT_FALSE(HasExtension("json", ".json"));
    EXPECT_EQ(DecimalRangeFault("12", 1, 256), "");
    EXPECT_EQ(DecimalRangeFault("-3", -5, 5), "");
    EXPECT_NE(DecimalRangeFault("+3", -5, 5), "");
    EXPECT_NE(DecimalRangeFault("", 0, 5), "");
}

} // namespace
