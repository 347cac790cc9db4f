// A sound and its recipe appear together or not at all: a recipe that cannot be placed (its folder
// missing, or a folder standing at its name) is found before the sound is made, so a failed command
// leaves nothing and its rerun does not stop at "already exists".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <filesystem>

#include "core/messages.h"
#include "support_cli.h"

namespace fs = std::filesystem;

namespace {

struct HalfCase {
    const char* name;
    std::vector<std::string> args;
    const char* recipe; // the recipe named in args
};
void PrintTo(const HalfCase& c, std::ostream* os) { *os << c.name; }

class HalfResultTest : public ::testing::TestWithParam<HalfCase> {};

TEST_P(HalfResultTest, NothingIsLeftAndTheRerunFailsTheSameWay)
{
    const HalfCase& c = GetParam();
    TempDir dir;
    WriteWholeFile(dir.File("a.wav"), Pcm16File(TestSamples(6000, 0.05, 0.4, 1), 1, 16000));
    fs::create_directories(dir.Path() / "folder");
    const Bytes input = ReadWholeFile(dir.File("a.wav"));
    const std::vector<std::string> before = dir.Entries();
    for (int run = 0; run < 2; ++run) {
        const CliRun result = RunCli(c.args, dir.Path().string(), "en_US.UTF-8");
        EXPECT_EQ(result.nStatus, 1) << result.err;
        // The message names the recipe, and on a line of its own the reason.
        EXPECT_EQ(result.err.rfind(Text(Msg::CannotWriteFile, Language::English, {c.recipe}) + "\n" + c.recipe + ": ", 0), 0u)
            << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2) << result.err;
        EXPECT_EQ(dir.Entries(), before);
        EXPECT_TRUE(FolderEntries(dir.Path() / "folder").empty());
    }
    EXPECT_EQ(ReadWholeFile(dir.File("a.wav")), input);
}

const std::vector<std::string> kSynth = {"synth", "a.wav", "a.wav@100", "--n", "256", "--ampl", "1", "--phase", "2",
                                         "-o", "half.wav", "--recipe"};
std::vector<std::string> With(std::vector<std::string> args, const std::string& last)
{
    args.push_back(last);
    return args;
}

INSTANTIATE_TEST_SUITE_P(
    Recipes, HalfResultTest,
    ::testing::Values(HalfCase{"SynthRecipeFolderMissing", With(kSynth, "nodir/half.json"), "nodir/half.json"},
                      HalfCase{"SynthRecipeIsAFolder", With(With(kSynth, "folder"), "--force"), "folder"},
                      HalfCase{"StftRecipeFolderMissing",
                               {"stft", "a.wav", "a.wav", "--length", "256", "-o", "half.wav", "--recipe",
                                "nodir/half.json"},
                               "nodir/half.json"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A full disk, met by the writes themselves: the program runs with a file size limit, so a write
// past it fails (EFBIG) where a full disk would fail it (ENOSPC). The limit falls inside the sound
// (nothing is placed) or between the sound and its recipe (the sound is placed, then removed when
// its recipe cannot be): either way the command fails naming the file and the reason, and the
// folder holds what it held before. A batch job counts as failed, its sound listed nowhere.
struct FullDiskCase {
    const char* name;
    std::vector<std::string> args;
    uint64_t nLimit;   // the largest file the program may write, in bytes
    std::vector<std::string> named; // the files whose failures are reported
};
void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

class FullDiskTest : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDiskTest, NothingHalfIsLeft)
{
    const FullDiskCase& c = GetParam();
    TempDir dir;
    WriteWholeFile(dir.File("a.wav"), Pcm16File(TestSamples(6000, 0.05, 0.4, 1), 1, 16000));
    WriteWholeFile(dir.File("short.wav"), Pcm16File(TestSamples(150, 0.05, 0.4, 2), 1, 16000));
    // Each job's recipe is beside its output: b1.recipe.json, b2.recipe.json.
    const std::string jobs = "kind,file1,file2,pos2,n,ampl,phase,length,mode,scale,output\n"
                             "synth,a.wav,a.wav,100,64,1,2,,,,b1.wav\n"
                             "stft,short.wav,,,,,,64,magnitude-zero-phase,none,b2.wav\n";
    WriteWholeFile(dir.File("jobs.csv"), Bytes(jobs.begin(), jobs.end()));
    // The temporary folder of a sound sent to standard output is made here.
    fs::create_directories(dir.Path() / "tmp");
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    setenv("TMPDIR", dir.File("tmp").c_str(), 1);
    const auto before = dir.Entries();
    const Bytes input = ReadWholeFile(dir.File("a.wav"));

    const CliRun run = RunCliWithFileLimit(c.args, dir.Path().string(), c.nLimit);
    if (oldTmp)
        setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_TRUE(FolderEntries(dir.Path() / "tmp").empty());
    EXPECT_EQ(run.nStatus, 1) << run.err;
    for (const std::string& named : c.named) {
        const std::string reason = named + ": " + Text(Msg::SysTooLarge, Language::English) + "\n";
        EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
    }
    EXPECT_EQ(run.out.find(".wav"), std::string::npos) << "no sound is listed as made: " << run.out;
    EXPECT_EQ(dir.Entries(), before);
    EXPECT_EQ(ReadWholeFile(dir.File("a.wav")), input);
}

const std::vector<std::string> kSynth64 = {"synth", "a.wav", "a.wav@100", "--n", "64", "--ampl", "1", "--phase", "2",
                                           "-o", "half.wav", "--recipe", "half.json"};
// Without scaling the short-time synthesis writes its samples straight to the file; with it
// (peak, the default) it first holds them, as floats, in a temporary file of its own.
const std::vector<std::string> kStftShort = {"stft", "short.wav", "--mode", "magnitude-zero-phase", "--length",
                                             "64", "--scale", "none", "-o", "half.wav", "--recipe", "half.json"};
const std::vector<std::string> kStftShortScaled = {"stft", "short.wav", "--mode", "magnitude-zero-phase",
                                                   "--length", "64", "-o", "half.wav", "--recipe", "half.json"};

// The limits: below each sound (the synthesised sound of N = 64 is 172 bytes, the short-time one of
// short.wav 344), and between each sound and its recipe (checked by the test below).
constexpr uint64_t kBelowSounds = 100;
constexpr uint64_t kBelowRecipes = 450;
INSTANTIATE_TEST_SUITE_P(
    Writes, FullDiskTest,
    ::testing::Values(FullDiskCase{"SynthSound", kSynth64, kBelowSounds, {"half.wav"}},
                      FullDiskCase{"SynthRecipe", kSynth64, kBelowRecipes, {"half.json"}},
                      FullDiskCase{"StftSound", kStftShort, kBelowSounds, {"half.wav"}},
                      FullDiskCase{"StftRecipe", kStftShort, kBelowRecipes, {"half.json"}},
                      FullDiskCase{"StftHeldSamples", kStftShortScaled, kBelowRecipes, {"half.wav"}},
                      FullDiskCase{"BatchSounds", {"batch", "jobs.csv", "-j", "1"}, kBelowSounds, {"b1.wav", "b2.wav"}},
                      FullDiskCase{"BatchRecipes", {"batch", "jobs.csv", "-j", "2"}, kBelowRecipes,
                                   {"b1.recipe.json", "b2.recipe.json"}},
                      // A table of 2048 rows and its description: neither stays without the other.
                      FullDiskCase{"SpectrumTable", {"spectrum", "a.wav", "--n", "4096", "-o", "big.csv"}, 4096,
                                   {"big.csv"}},
                      // The sound to standard output is made in a temporary folder first.
                      FullDiskCase{"SynthToStandardOutput", {"synth", "a.wav", "a.wav@100", "--n", "4096", "--ampl",
                                                             "1", "--phase", "2", "-o", "-"},
                                   4096, {}},
                      // The folder of stimuli is not left behind, empty or not.
                      FullDiskCase{"SweepStimuli", {"sweep", "a.wav", "-o", "sw", "--lengths", "4", "--modes",
                                                    "magnitude-zero-phase", "-j", "1"},
                                   kBelowSounds, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The limits above fall where they are meant to: without a limit each command makes files of these
// sizes.
TEST(FullDisk, TheLimitsFallBetweenTheSoundAndItsRecipe)
{
    TempDir dir;
    WriteWholeFile(dir.File("a.wav"), Pcm16File(TestSamples(6000, 0.05, 0.4, 1), 1, 16000));
    WriteWholeFile(dir.File("short.wav"), Pcm16File(TestSamples(150, 0.05, 0.4, 2), 1, 16000));
    for (const auto& args : {kSynth64, kStftShort}) {
        ASSERT_EQ(RunCli(args, dir.Path().string()).nStatus, 0) << args[0];
        const auto sound = fs::file_size(dir.File("half.wav"));
        const auto recipe = fs::file_size(dir.File("half.json"));
        EXPECT_GT(sound, kBelowSounds) << args[0];
        EXPECT_LT(sound, kBelowRecipes) << args[0];
        EXPECT_GT(recipe, kBelowRecipes) << args[0];
        fs::remove(dir.File("half.wav"));
        fs::remove(dir.File("half.json"));
    }
}

// Replacing a sound and its recipe with --force, when the new recipe cannot be written: the old
// pair stays whole (the old sound is put back), and nothing else is left in the folder.
TEST(FullDisk, AReplacedPairKeepsTheOldPairWhenTheRecipeFails)
{
    for (std::vector<std::string> args : {kSynth64, kStftShort}) {
        TempDir dir;
        WriteWholeFile(dir.File("a.wav"), Pcm16File(TestSamples(6000, 0.05, 0.4, 1), 1, 16000));
        WriteWholeFile(dir.File("short.wav"), Pcm16File(TestSamples(150, 0.05, 0.4, 2), 1, 16000));
        WriteWholeFile(dir.File("half.wav"), Bytes{'o', 'l', 'd'});
        WriteWholeFile(dir.File("half.json"), Bytes{'{', '}'});
        const auto before = FilesUnder(dir.Path());
        args.push_back("--force");
        const CliRun run = RunCliWithFileLimit(args, dir.Path().string(), kBelowRecipes);
        EXPECT_EQ(run.nStatus, 1) << args[0] << run.err;
        EXPECT_NE(run.err.find("half.json: " + Text(Msg::SysTooLarge, Language::English)), std::string::npos) << run.err;
        EXPECT_EQ(FilesUnder(dir.Path()), before) << args[0];
        EXPECT_EQ(dir.Entries().size(), before.size()) << args[0] << ": nothing hidden is left";
    }
}

// A recipe at a device (/dev/full, where every write fails with ENOSPC) is refused before the sound
// is made, with or without --force.
TEST(FullDisk, ARecipeAtADeviceIsRefusedFirst)
{
    TempDir dir;
    WriteWholeFile(dir.File("a.wav"), Pcm16File(TestSamples(6000, 0.05, 0.4, 1), 1, 16000));
    const auto before = dir.Entries();
    for (const char* force : {"", "--force"}) {
        std::vector<std::string> args = kSynth64;
        args.back() = "/dev/full";
        if (*force)
            args.push_back(force);
        const CliRun run = RunCli(args, dir.Path().string(), "en_US.UTF-8");
        EXPECT_EQ(run.nStatus, 1) << run.err;
        EXPECT_NE(run.err.find("/dev/full: " + Text(Msg::FaultNotRegular, Language::English) + "\n"), std::string::npos)
            << run.err;
        EXPECT_EQ(dir.Entries(), before);
    }
}

} // namespace
