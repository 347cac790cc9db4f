// The command line's rules in plain words: whole numbers are decimal and within a stated range, the
// workers have a cap, an unknown command is named with the nearest one, "help" is --help, and a
// table's format follows its name's extension in any case. Exit 2 for each refusal, with the whole
// message checked, and no file made.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "cli/option_checks.h"
#include "cli/parse_messages.h"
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

// Each case runs in a fresh folder holding only a.wav (3000 samples at 8000 Hz) and j.csv. It
// expects exit 2, standard error equal to exactly the framed reason plus a newline, and nothing on
// standard output. The folder's listing must also be unchanged afterwards, so a refusal may not
// leave s.csv, o.wav or any other output behind, not even an empty one.
TEST_P(CommandLineTest, IsAUsageErrorInPlainWords)
{
    const LineCase& c = GetParam();
    TempDir dir;
    WriteWholeFile(dir.File("a.wav"), Pcm16File(TestSamples(3000, 0.05, 0.4, 1), 1, 8000));
    // j.csv holds a single byte that is no jobs table. The batch cases still expect the -j
    // refusal, so the range of --threads is checked before the jobs file's content could matter.
    WriteWholeFile(dir.File("j.csv"), Bytes{'x'});
    const CliRun run = RunCli(c.args, dir.Path().string(), "en_US.UTF-8");
    EXPECT_EQ(run.nStatus, 2);
    // The reason is put into the usage error's frame in English, which the en_US.UTF-8 locale
    // passed to RunCli selects.
    EXPECT_EQ(run.err, Text(Msg::UsageError, Language::English, {c.says}) + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.wav", "j.csv"}));
}

// A value that is not a decimal is quoted in its message ("0x40", "-1"), while a decimal beyond
// the range is not (4294967296, which is 2^32). "synthesize" is still answered with its nearest
// command, so a name far from every command gets a suggestion too. Each name becomes the test's
// name through the generator at the end.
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
        LineCase{"RequiredOption", {"spectrum", "a.wav"}, "--n must be given"},
        LineCase{"ArgumentNotExpected", {"replay", "r.json", "--bogus"}, "arguments not expected: --bogus"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every refusal of the parser in the program's language and in plain words: the whole message in
// English and in Russian, and none of the parser's own English in either.
struct RefusalCase {
    // The reason is a function of the language, so one case is checked in both English and
    // Russian.
    const char* name;
    std::vector<std::string> args;
    std::function<std::string(Language)> says;
};
// Lets gtest print a failing case by its name.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class ParserRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Words of the parser's own English texts.
const char* const kParserEnglish[] = {"REQUIRED", "Usage", "is required", "Could not convert", "not in range",
                                      "Expected ", "The following", "At Most", "At least", "subcommand",
                                      "INT", "TEXT", "FLOAT", "excludes", "requires", "Should be", "allowed value",
                                      "flag override", "missing", "was not expected", "were not expected"};

// Each case runs twice, under en_US.UTF-8 and under ru_RU.UTF-8, and the locale alone chooses the
// language of the expected text. The folder holds only a.wav, so the batch case with a missing -j
// value is refused before any jobs file is looked for.
TEST_P(ParserRefusalTest, SaysItInTheProgramsLanguage)
{
    const RefusalCase& c = GetParam();
    TempDir dir;
    WriteWholeFile(dir.File("a.wav"), Pcm16File(TestSamples(3000, 0.05, 0.4, 1), 1, 8000));
    for (const auto& [locale, language] : {std::pair{"en_US.UTF-8", Language::English}, std::pair{"ru_RU.UTF-8", Language::Russian}}) {
        const CliRun run = RunCli(c.args, dir.Path().string(), locale);
        EXPECT_EQ(run.nStatus, 2) << locale;
        EXPECT_EQ(run.err, Text(Msg::UsageError, language, {c.says(language)}) + "\n") << locale;
        // English runs are scanned as well: the parser's own wording must not appear even where
        // the catalogue's text is English too.
        for (const char* english : kParserEnglish)
            EXPECT_EQ(run.err.find(english), std::string::npos) << locale << ": " << english << " in " << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.wav"}));
    }
}

// Builds the expected reason from the catalogue: each argument replaces the next "{}" from the
// left. For example, OptionRequired with {"--n"} fills its first slot with --n. Every argument
// needs a "{}" of its own in each language's text, since std::string::replace throws
// std::out_of_range when find returns npos.
std::function<std::string(Language)> Says(Msg id, std::vector<std::string> args = {})
{
    // The id and arguments are captured by value because the function is called after Says has
    // returned.
    return [id, args](Language language) {
        std::string text = Text(id, language);
        for (const std::string& arg : args)
            text.replace(text.find("{}"), 2, arg);
        return text;
    };
}
// A value that does not suit its option: the option's kind of value in the language.
std::function<std::string(Language)> BadValue(std::string value, std::string option, Msg kind, std::string range = {})
{
    // The third slot is the kind's label in the language, followed by a space and the range only
    // when one is given. --width and --floor pass no range, so their slot is just the label.
    return [=](Language language) {
        return Text(Msg::OptionBadValue, language,
                    {value, option, Text(kind, language) + (range.empty() ? "" : " " + range)});
    };
}

// PositionPast64Bits has 23 digits, too many even for 64 bits, yet it is still expected as an
// out-of-range number with the 0..2147483647 bounds, not as a value that is not a number.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ParserRefusalTest,
    ::testing::Values(
        RefusalCase{"NoCommand", {}, Says(Msg::CommandRequired)},
        RefusalCase{"RequiredOption", {"spectrum", "a.wav"}, Says(Msg::OptionRequired, {"--n"})},
        RefusalCase{"RequiredArgument", {"info"}, Says(Msg::OptionRequired, {"FILE"})},
        RefusalCase{"SecondFileMissing", {"synth", "a.wav", "--n", "64", "--ampl", "1", "--phase", "2", "-o", "o.wav"},
                    Says(Msg::OptionRequired, {"FILE2"})},
        RefusalCase{"ArgumentNotExpected", {"replay", "r.json", "s.json"}, Says(Msg::ArgumentNotExpected, {"s.json"})},
        RefusalCase{"UnknownOption", {"score", "a.wav", "a.wav", "--bogus"}, Says(Msg::ArgumentNotExpected, {"--bogus"})},
        RefusalCase{"ValueMissing", {"spectrum", "a.wav", "--n"}, Says(Msg::OptionNeedsValue, {"--n"})},
        RefusalCase{"WorkersMissing", {"batch", "j.csv", "-j"}, Says(Msg::OptionNeedsValue, {"--threads"})},
        RefusalCase{"GivenTwice", {"spectrum", "a.wav", "--n", "64", "--n", "256"}, Says(Msg::OptionGivenTwice, {"--n"})},
        RefusalCase{"NotAWholeNumber", {"spectrogram", "a.wav", "-o", "s.png", "--width", "wide"},
                    BadValue("wide", "--width", Msg::LabelWholeNumber)},
        RefusalCase{"NotANumber", {"spectrogram", "a.wav", "-o", "s.png", "--floor", "low"},
                    BadValue("low", "--floor", Msg::LabelNumber)},
        RefusalCase{"FlagWithAValue", {"info", "a.wav", "--json=maybe"}, Says(Msg::FlagTakesNoValue, {"--json"})},
        RefusalCase{"PositionPast64Bits", {"spectrum", "a.wav", "--n", "64", "--pos", "99999999999999999999999"},
                    [](Language language) {
                        // The "--pos: " prefix stays outside the catalogue text, so it is the same
                        // in both languages.
                        return "--pos: " + Text(Msg::NumberOutOfRange, language, {"99999999999999999999999", "0", "2147483647"});
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// The help in Russian: its frame, the help option and the kinds of values in Russian.
TEST(CommandLine, HelpSpeaksTheProgramsLanguage)
{
    // The general help and three commands' help are run under ru_RU.UTF-8. None of them may keep
    // the parser's English words or its English headings.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"synth", "--help"},
                                                {"spectrum", "--help"}, {"spectrogram", "--help"}}) {
        const CliRun run = RunCli(args, {}, "ru_RU.UTF-8");
        EXPECT_EQ(run.nStatus, 0) << run.err;
        for (const char* english : kParserEnglish)
            EXPECT_EQ(run.out.find(english), std::string::npos) << english << " in\n" << run.out;
        for (const char* english : {"Options", "Positionals", "Subcommands", "OPTIONS", "Print this help"})
            EXPECT_EQ(run.out.find(english), std::string::npos) << english << " in\n" << run.out;
        // The usage line must begin a line with the Russian label, then a colon and the program's
        // name.
        EXPECT_NE(run.out.find("\n" + Text(Msg::LabelUsage, Language::Russian) + ": trevask-cli"), std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find(Text(Msg::HelpHelp, Language::Russian)), std::string::npos) << run.out;
    }
    // The spectrum help must show --pos's kind with its range, 0..2147483647, and the required
    // marker in Russian.
    const CliRun spectrum = RunCli({"spectrum", "--help"}, {}, "ru_RU.UTF-8");
    EXPECT_NE(spectrum.out.find(Text(Msg::LabelWholeNumber, Language::Russian) + " 0..2147483647"), std::string::npos)
        << spectrum.out;
    EXPECT_NE(spectrum.out.find(Text(Msg::LabelRequired, Language::Russian)), std::string::npos) << spectrum.out;
}

// ValueKindText turns the parser's names for kinds of value into labels. "TEXT" is kept as it is;
// in "INT:INT 1..256" the part before the colon is dropped and the range stays; FLOAT becomes
// NUMBER; in Russian, UINT becomes the word for a whole number.
TEST(CommandLine, ValueKinds)
{
    // The program language is global state, so it is saved here and restored at the end. The
    // EXPECTs above do not stop the test, so the restore still runs when one of them fails.
    const Language was = ProgramLanguage();
    SetProgramLanguage(Language::English);
    EXPECT_EQ(ValueKindText("TEXT"), "TEXT");
    EXPECT_EQ(ValueKindText("INT:INT 1..256"), "WHOLE-NUMBER 1..256");
    EXPECT_EQ(ValueKindText("FLOAT"), "NUMBER");
    SetProgramLanguage(Language::Russian);
    EXPECT_EQ(ValueKindText("UINT"), "ЦЕЛОЕ");
    SetProgramLanguage(was);
}

// "help" and "help synth" must print byte for byte what --help and synth --help print, and succeed
// as they do.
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
    // Upper, mixed and lower case .json names each give a JSON table, whose first byte is '{'.
    for (const char* name : {"t.JSON", "u.Json", "v.json"}) {
        ASSERT_EQ(RunCli({"spectrum", "a.wav", "--n", "64", "-o", name}, dir.Path().string()).nStatus, 0) << name;
        const Bytes bytes = ReadWholeFile(dir.File(name));
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes[0], '{') << name << " is JSON";
    }
    // A CSV table is recognized by its first byte: its header begins with 'b'.
    ASSERT_EQ(RunCli({"spectrum", "a.wav", "--n", "64", "-o", "w.CSV"}, dir.Path().string()).nStatus, 0);
    EXPECT_EQ(ReadWholeFile(dir.File("w.CSV"))[0], 'b') << "a CSV table begins with its header";
    // A jobs file's name and a job's output are read the same way.
    const std::string jobs = "kind,file1,n,output\nspectrum,a.wav,64,x.JSON\n";
    // Only the last extension counts, so J.JSON.CSV is read as a CSV jobs file, while the job's
    // x.JSON output is written as JSON.
    WriteWholeFile(dir.File("J.JSON.CSV"), Bytes(jobs.begin(), jobs.end()));
    ASSERT_EQ(RunCli({"batch", "J.JSON.CSV"}, dir.Path().string()).nStatus, 0);
    EXPECT_EQ(ReadWholeFile(dir.File("x.JSON"))[0], '{');
    // A CSV table gets a .json sidecar, but a JSON output must not get one.
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.JSON.json"))) << "a JSON table has no sidecar";
}

TEST(CommandLine, NearestNameAndExtension)
{
    // NearestName ignores case, so "REPLAY" finds "replay".
    EXPECT_EQ(NearestName("spectrm", {"info", "spectrum", "spectrogram"}), "spectrum");
    EXPECT_EQ(NearestName("REPLAY", {"replay", "batch"}), "replay");
    EXPECT_TRUE(HasExtension("a.JsOn", ".json"));
    // A bare "json" has no extension: there must be a name before the dot.
    EXPECT_FALSE(HasExtension("json", ".json"));
    // An empty result means the text is accepted. A leading minus is allowed within the range,
    // while a leading plus or an empty text is refused.
    EXPECT_EQ(DecimalRangeFault("12", 1, 256), "");
    EXPECT_EQ(DecimalRangeFault("-3", -5, 5), "");
    EXPECT_NE(DecimalRangeFault("+3", -5, 5), "");
    EXPECT_NE(DecimalRangeFault("", 0, 5), "");
}

} // namespace
