// trevask-cli synth: the program's synthesis, with its checks and messages, the atomic writer and
// the recipe.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "support_cli.h"
#include "core/messages.h"
#include "core/sha256.h"

namespace {

// Fixture that gives each test a fresh temporary folder with two inputs at 16000 Hz. Input a has
// 6000 frames, so position 6001 later lies past its end.
class SynthTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        a = dir.File("a.wav");
        b = dir.File("b.wav");
        // Both inputs share the rate 16000, so synth accepts the pair. The rate-mismatch case
        // builds its own 22050 Hz file instead.
        WriteWholeFile(a, Pcm16File(TestSamples(6000, 0.05, 0.4, 1), 1, 16000));
        WriteWholeFile(b, Pcm16File(TestSamples(9000, 0.21, 0.013, 2), 1, 16000));
    }
    TempDir dir;
    std::string a, b;
};

// One parameterised run. options holds the literal command-line words, while N, nAmpl, nPhase, k
// and bInvert are the same settings in the form ExpectedSynthBytes takes, so the two must be kept
// in step by hand. The words "flat" and "zero" map to 0.
struct SynthCase {
    const char* name;
    std::vector<std::string> options;
    int N, nAmpl, nPhase;
    float k;
    int bInvert;
    // Frame positions appended to each input path as FILE@POS.
    int32_t pos1, pos2;
};
// Lets gtest label a failing case by its name instead of printing the struct's raw bytes.
void PrintTo(const SynthCase& c, std::ostream* os) { *os << c.name; }

// Combines the fixture's inputs with a SynthCase parameter.
class SynthSettingsTest : public SynthTest, public ::testing::WithParamInterface<SynthCase> {};

TEST_P(SynthSettingsTest, WritesTheMixingOfBothWindowsAndPrintsItsDigest)
{
    const SynthCase& c = GetParam();
    const std::string out = dir.File("out.wav");
    // Positions are always passed with @, even 0, so the default position is tested separately
    // below.
    std::vector<std::string> args = {"synth", a + "@" + std::to_string(c.pos1), b + "@" + std::to_string(c.pos2),
                                     "-o", out};
    // The case's options come after -o out, so the parser must accept settings in any order.
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = RunCli(args);
    ASSERT_EQ(run.nStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Bytes written = ReadWholeFile(out);
    // The written file must equal, byte for byte, the reference built from the same inputs,
    // positions and settings.
    EXPECT_EQ(written, ExpectedSynthBytes(a, c.pos1, b, c.pos2, c.N, c.nAmpl, c.nPhase, c.k, c.bInvert));
    // Standard output carries one line in sha256sum's format: hex digest, two spaces, then the
    // path as given.
    EXPECT_EQ(run.out, Sha256OfBytes(written.data(), written.size()) + "  " + out + "\n");
}

// Cases cover both amplitude/phase pairings, flat and zero, the --opt=value spelling, a negative
// k, and N 65536 in the case named Largest. The lambda turns SynthCase::name into the instance
// label.
INSTANTIATE_TEST_SUITE_P(
    Settings, SynthSettingsTest,
    ::testing::Values(
        SynthCase{"Ampl1Phase2", {"--n", "1024", "--ampl", "1", "--phase", "2"}, 1024, 1, 2, 0.0f, 0, 100, 2000},
        SynthCase{"Ampl2Phase1KInvert",
                  {"--n", "4096", "--ampl", "2", "--phase", "1", "--k", "0.1", "--invert"}, 4096, 2, 1, 0.1f, 1, 0, 5000},
        SynthCase{"FlatZero", {"--n", "64", "--ampl", "flat", "--phase", "zero"}, 64, 0, 0, 0.0f, 0, 0, 0},
        SynthCase{"NegativeK", {"--n=256", "--ampl=flat", "--phase=2", "--k=-2.5"}, 256, 0, 2, -2.5f, 0, 6000, 33},
        SynthCase{"Largest", {"--n", "65536", "--ampl", "2", "--phase", "1"}, 65536, 2, 1, 0.0f, 0, 10, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SynthTest, APositionGivenWithoutAtIsFrameZero)
{
    // The second argument makes the temporary folder the working directory, so the relative -o
    // o.wav lands there.
    const CliRun run = RunCli({"synth", a, b + "@7", "--n", "64", "--ampl", "1", "--phase", "2", "-o", "o.wav"},
                              dir.Path().string());
    ASSERT_EQ(run.nStatus, 0) << run.err;
    // Input a, given without @, is read from frame 0, and b from frame 7.
    EXPECT_EQ(ReadWholeFile(dir.File("o.wav")), ExpectedSynthBytes(a, 0, b, 7, 64, 1, 2, 0.0f, 0));
}

// A synthesis the checks stop writes nothing and reports the outcome's text in the user's language
// (the texts themselves are the catalogue's, tested in tests/core), or the reader's notice.
TEST_F(SynthTest, ChecksStopWithTheirOutcomesTextAndWriteNothing)
{
    // A 22050 Hz file makes the rates-differ check fail against a's 16000 Hz.
    const std::string other = dir.File("other.wav");
    WriteWholeFile(other, Pcm16File(TestSamples(600, 0.05, 0.4, 1), 1, 22050));
    const std::string out = dir.File("out.wav");
    const std::vector<std::string> settings = {"--n", "64", "--ampl", "1", "--phase", "2", "-o"};
    // Builds "synth f1 f2 settings -o o" and passes the locale as RunCli's third argument, leaving
    // the working directory at its default.
    auto run = [&](const std::string& f1, const std::string& f2, const std::string& o, const std::string& locale) {
        std::vector<std::string> args = {"synth", f1, f2};
        args.insert(args.end(), settings.begin(), settings.end());
        args.push_back(o);
        return RunCli(args, {}, locale);
    };
    struct Case {
        std::string f2, out, locale, err;
    };
    // Locale "C" gives the Russian texts, as does a Russian locale, while English locales give
    // English. Each message is the outcome text, a line feed, then a detail line. The
    // missing-folder cases name the output's parent folder. A missing input gives the reader's
    // notice, which NoticeText renders in English.
    const Case cases[] = {
        {other, out, "C", Text(Msg::RatesDiffer, Language::Russian) + "\n" + a + ": " + std::string("16000") + " Гц, " + other + ": 22050 Гц"},
        {other, out, "en_US.UTF-8", Text(Msg::RatesDiffer, Language::English) + "\n" + a + ": " + std::string("16000") + " Hz, " + other + ": 22050 Hz"},
        {b, dir.File("no/folder/out.wav"), "ru_RU.UTF-8",
         Text(Msg::CannotCreate, Language::Russian) + "\n" + dir.File("no/folder/out.wav") + ": папки " +
             dir.File("no/folder") + " нет"},
        {b, dir.File("no/folder/out.wav"), "en_GB.UTF-8",
         Text(Msg::CannotCreate, Language::English) + "\n" + dir.File("no/folder/out.wav") + ": the folder " +
             dir.File("no/folder") + " does not exist"},
        {dir.File("gone.wav"), out, "C",
         WaveMessage(dir.File("gone.wav"), "Файл не открывается.") + "\n" + dir.File("gone.wav") + ": нет такого файла или папки"},
        {dir.File("gone.wav"), out, "en_US.UTF-8",
         NoticeText(WaveMessage(dir.File("gone.wav"), "Файл не открывается."), Language::English) + "\n" +
             dir.File("gone.wav") + ": No such file or directory"},
    };
    for (const Case& c : cases) {
        const CliRun r = run(a, c.f2, c.out, c.locale);
        // Status 1 marks a failure of the synthesis itself, unlike status 2 for the command-line
        // errors below.
        EXPECT_EQ(r.nStatus, 1) << c.err;
        EXPECT_EQ(r.err, c.err + "\n");
        EXPECT_EQ(r.out, "");
    }
    // Entries lists the folder sorted, so no output and no temporary file may remain after any
    // case.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.wav", "b.wav", "other.wav"})) << "nothing written";
}

TEST_F(SynthTest, AnExistingOutputIsReplacedOnlyWithForce)
{
    const std::string out = dir.File("out.wav");
    // A 5000-byte placeholder shows plainly whether the refused run touched the file.
    const Bytes old(5000, 'x');
    WriteWholeFile(out, old);
    const std::vector<std::string> args = {"synth", a, b, "--n", "256", "--ampl", "2", "--phase", "1", "-o", out};
    const CliRun refused = RunCli(args);
    EXPECT_EQ(refused.nStatus, 1);
    // With the run's default locale the refusal comes in Russian and names the path as given.
    EXPECT_EQ(refused.err, "Файл " + out + " уже существует; чтобы заменить его, добавьте --force.\n");
    EXPECT_EQ(ReadWholeFile(out), old);
    std::vector<std::string> forced = args;
    forced.push_back("--force");
    // The same command with --force replaces the file. No @ was given, so both positions are 0.
    EXPECT_EQ(RunCli(forced).nStatus, 0);
    EXPECT_EQ(ReadWholeFile(out), ExpectedSynthBytes(a, 0, b, 0, 256, 2, 1, 0.0f, 0));
    // The atomic writer must leave nothing beside the output once the new file is in place.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.wav", "b.wav", "out.wav"})) << "no temporary left";
}

// An output (and a recipe) that is a link: refused like any existing output; with --force the files
// the links point to are replaced and the links stay, as the dialog saves over a link.
TEST_F(SynthTest, WithForceALinkedOutputReplacesTheFileItPointsTo)
{
    // The links are relative and resolve from their own folder, so out.wav points at
    // shared/mix.wav.
    std::filesystem::create_directories(dir.Path() / "shared");
    WriteWholeFile(dir.File("shared/mix.wav"), Bytes(5000, 'x'));
    WriteWholeFile(dir.File("shared/mix.json"), Bytes(10, 'y'));
    std::filesystem::create_symlink("shared/mix.wav", dir.File("out.wav"));
    std::filesystem::create_symlink("shared/mix.json", dir.File("out.json"));
    std::vector<std::string> args = {"synth", a, b, "--n", "256", "--ampl", "2", "--phase", "1",
                                     "-o", dir.File("out.wav"), "--recipe", dir.File("out.json")};
    // An existing link counts as an existing output: it is refused without --force, and its target
    // stays untouched.
    EXPECT_EQ(RunCli(args).nStatus, 1);
    EXPECT_EQ(ReadWholeFile(dir.File("shared/mix.wav")), Bytes(5000, 'x'));
    args.push_back("--force");
    const CliRun forced = RunCli(args);
    ASSERT_EQ(forced.nStatus, 0) << forced.err;
    // The replacement goes through the link, so the link stays a link and only its target gets the
    // new bytes.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("out.wav")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("out.json")));
    EXPECT_EQ(ReadWholeFile(dir.File("shared/mix.wav")), ExpectedSynthBytes(a, 0, b, 0, 256, 2, 1, 0.0f, 0));
    const auto recipe = nlohmann::json::parse(ReadWholeFile(dir.File("shared/mix.json")));
    // The recipe records the output as the path given, relative to the recipe's folder, not the
    // link's target.
    EXPECT_EQ(recipe["output"]["path"], "out.wav");
    // Replaying through the link must succeed, so the recorded paths and digests match what was
    // written.
    EXPECT_EQ(RunCli({"replay", dir.File("out.json")}).nStatus, 0);
    // Only top-level entries are listed; no temporary may be left beside the links.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.wav", "b.wav", "out.json", "out.wav", "shared"}));
}

TEST_F(SynthTest, UsageErrorsWriteNothing)
{
    // Each case is a usage error: N 512, amplitude 0, phase "flat", k beyond float range, k not a
    // number, a position too large to parse, no -o, and a single input.
    const std::vector<std::vector<std::string>> cases = {
        {"synth", a, b, "--n", "512", "--ampl", "1", "--phase", "2", "-o", "x.wav"},
        {"synth", a, b, "--n", "64", "--ampl", "0", "--phase", "2", "-o", "x.wav"},
        {"synth", a, b, "--n", "64", "--ampl", "1", "--phase", "flat", "-o", "x.wav"},
        {"synth", a, b, "--n", "64", "--ampl", "1", "--phase", "2", "--k", "1e40", "-o", "x.wav"},
        {"synth", a, b, "--n", "64", "--ampl", "1", "--phase", "2", "--k", "abc", "-o", "x.wav"},
        {"synth", a + "@9999999999", b, "--n", "64", "--ampl", "1", "--phase", "2", "-o", "x.wav"},
        {"synth", a, b, "--n", "64", "--ampl", "1", "--phase", "2"},
        {"synth", a, "--n", "64", "--ampl", "1", "--phase", "2", "-o", "x.wav"},
    };
    for (const auto& args : cases) {
        const CliRun run = RunCli(args, dir.Path().string(), "en_US.UTF-8");
        // args[4] and args[6] are the --n and --ampl values in most cases, which is enough to tell
        // the failing case apart.
        EXPECT_EQ(run.nStatus, 2) << args[4] << " " << args[6] << ": " << run.err;
        EXPECT_NE(run.err.find("command line error"), std::string::npos) << run.err;
    }
    // Usage errors must stop the run before any output or temporary file is created.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.wav", "b.wav"}));
    // 6001 parses as a position but lies past a's 6000 frames, so it fails the file at run time
    // with status 1.
    const CliRun beyond = RunCli({"synth", a + "@6001", b, "--n", "64", "--ampl", "1", "--phase", "2", "-o", "x.wav"},
                                 dir.Path().string());
    EXPECT_EQ(beyond.nStatus, 1) << "a position past the file is a failure of that file";
}

TEST_F(SynthTest, TheRecipeRecordsInputsSettingsAndOutput)
{
    std::filesystem::create_directories(dir.Path() / "out");
    const std::string out = dir.File("out/r.wav"), recipe = dir.File("out/r.json");
    // Output and recipe both sit in out/, so the input paths recorded relative to it start with
    // "../".
    const CliRun run = RunCli({"synth", a + "@12", b + "@34", "--n", "1024", "--ampl", "2", "--phase", "zero", "--k",
                               "0.30", "--invert", "-o", out, "--recipe", recipe});
    ASSERT_EQ(run.nStatus, 0) << run.err;
    const auto j = nlohmann::json::parse(ReadWholeFile(recipe));
    const Bytes input = ReadWholeFile(a), output = ReadWholeFile(out);
    EXPECT_EQ(j["program"], "trevask-cli");
    EXPECT_EQ(j["inputs"][0]["path"], "../a.wav") << "relative to the recipe's folder";
    EXPECT_EQ(j["inputs"][0]["size"], input.size());
    EXPECT_EQ(j["inputs"][0]["sha256"], Sha256OfBytes(input.data(), input.size()));
    EXPECT_EQ(j["inputs"][0]["position"], 12);
    EXPECT_EQ(j["inputs"][1]["position"], 34);
    EXPECT_EQ(j["n"], 1024);
    // Amplitude and phase are stored as the words given, while n and rate are numbers.
    EXPECT_EQ(j["amplitude"], "2");
    EXPECT_EQ(j["phase"], "zero");
    // The text keeps k exactly as typed, trailing zero included. bits holds the parsed float's bit
    // pattern in hex, which is the value the synthesis used.
    EXPECT_EQ(j["k"]["text"], "0.30") << "as typed";
    EXPECT_EQ(j["k"]["bits"], "0x3e99999a");
    EXPECT_EQ(j["invert"], true);
    EXPECT_EQ(j["rate"], 16000);
    // Relative to the recipe's folder, which is also the output's, so only the file name remains.
    EXPECT_EQ(j["output"]["path"], "r.wav");
    EXPECT_EQ(j["output"]["size"], output.size());
    EXPECT_EQ(j["output"]["sha256"], Sha256OfBytes(output.data(), output.size()));
}

// The windows named by FILE@POS or by --pos1/--pos2, and the sound sent whole to standard output
// (a pipe, which cannot seek) with -o -: the bytes of -o x.wav, the digest line on standard error.
TEST_F(SynthTest, PositionOptionsAndStandardOutputGiveTheFilesBytes)
{
    // All five forms below must yield this one result: positions 12 and 34, k 0.25, inverted.
    const Bytes expected = ExpectedSynthBytes(a, 12, b, 34, 1024, 2, 1, 0.25f, 1);
    const std::vector<std::string> settings = {"--n", "1024", "--ampl", "2", "--phase", "1", "--k", "0.25", "--invert"};
    struct Case {
        std::vector<std::string> windows;
        std::string output;
    };
    // Cases mix @ with --pos1/--pos2 in either order and, in the last, put the options before the
    // files.
    const Case cases[] = {
        {{a + "@12", b + "@34"}, "at.wav"},
        {{a, b, "--pos1", "12", "--pos2", "34"}, "options.wav"},
        {{a + "@12", b, "--pos2", "34"}, "mixed.wav"},
        {{a + "@12", b + "@34"}, "-"},
        {{"--pos2=34", a, "--pos1=12", b}, "-"},
    };
    const std::string digest = Sha256OfBytes(expected.data(), expected.size());
    for (const Case& c : cases) {
        std::vector<std::string> args = {"synth"};
        args.insert(args.end(), c.windows.begin(), c.windows.end());
        args.insert(args.end(), settings.begin(), settings.end());
        args.insert(args.end(), {"-o", c.output});
        // Standard output is a pipe here, and the run happens in the temporary folder, so relative
        // outputs land there.
        const CliRun run = RunCliPiped(args, "", dir.Path().string());
        ASSERT_EQ(run.nStatus, 0) << c.output << ": " << run.err;
        if (c.output == "-") {
            EXPECT_EQ(run.out, std::string(expected.begin(), expected.end()));
            // With -o - the digest line moves to standard error and names "-", keeping it apart
            // from the sound bytes.
            EXPECT_EQ(run.err, digest + "  -\n");
        } else {
            EXPECT_EQ(ReadWholeFile(dir.File(c.output)), expected) << c.output;
            EXPECT_EQ(run.out, digest + "  " + c.output + "\n");
            EXPECT_EQ(run.err, "");
        }
    }
    // No file named "-" may be created, and the writer must leave no temporary.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.wav", "at.wav", "b.wav", "mixed.wav", "options.wav"}))
        << "nothing named - and no temporary left";
}

// A position given both ways, and a recipe for a sound that has no file: usage errors, nothing
// written, nothing on standard output; a synthesis that fails with -o - sends nothing either.
TEST_F(SynthTest, RefusedFormsWriteNothing)
{
    const Bytes inputA = ReadWholeFile(a), inputB = ReadWholeFile(b);
    // Usage errors end with this help hint. The runtime failure in the last case has none.
    const std::string hint = "\nSee: trevask-cli --help\n";
    struct Case {
        std::vector<std::string> windows;
        std::vector<std::string> output;
        int nStatus;
        std::string err;
    };
    // The first case gives the same value both ways (12 and 12) and the second gives @0, so any
    // double statement is refused whatever the values. The recipe case is refused for -o -. The
    // last case is a runtime failure with status 1.
    const Case cases[] = {
        {{a + "@12", b, "--pos1", "12"}, {"-o", "x.wav"}, 2,
         "command line error: The position of \"" + a + "@12\" is given twice: after @ and by --pos1; keep one." + hint},
        {{a, b + "@0", "--pos2", "5"}, {"-o", "-"}, 2,
         "command line error: The position of \"" + b + "@0\" is given twice: after @ and by --pos2; keep one." + hint},
        {{a, b}, {"-o", "-", "--recipe", "r.json"}, 2,
         "command line error: No recipe is written for a sound sent to standard output (-o -): the result has no "
         "file; write the sound to a file." + hint},
        {{a, b, "--pos1", "6001"}, {"-o", "-"}, 1,
         "Position 6001 lies beyond the end of " + a + " (6000 frames).\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"synth"};
        args.insert(args.end(), c.windows.begin(), c.windows.end());
        args.insert(args.end(), {"--n", "64", "--ampl", "1", "--phase", "2"});
        args.insert(args.end(), c.output.begin(), c.output.end());
        const CliRun run = RunCliPiped(args, "", dir.Path().string(), "en_US.UTF-8");
        EXPECT_EQ(run.nStatus, c.nStatus) << c.err;
        EXPECT_EQ(run.err, c.err);
        // Nothing reaches standard output in any case, so a failing -o - run leaves no partial
        // sound in the pipe.
        EXPECT_EQ(run.out, "");
    }
    // Only the inputs remain in the folder: neither x.wav nor r.json is created.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.wav", "b.wav"}));
    // The refused runs never modify the inputs.
    EXPECT_EQ(ReadWholeFile(a), inputA);
    EXPECT_EQ(ReadWholeFile(b), inputB);
}

} // namespace
