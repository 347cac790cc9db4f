// A sound and its recipe appear together or not at all: a recipe that cannot be placed (its folder
// missing, or a folder standing at its name) is found before the sound is made, so a failed command
// leaves nothing and its rerun does not stop at "already exists".
#include <gtest/gtest.h>

#include <algorithm>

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
