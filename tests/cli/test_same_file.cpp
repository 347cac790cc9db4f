// trevask-cli never writes over what the same command reads: an output (sound, recipe, table) that
// is an input of the command or batch -- by name, through another spelling of the path or through
// a link -- is refused before anything is written, naming both, and two outputs that are one file
// are refused too. The inputs stay as they were and nothing new is left in the folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/messages.h"
#include "support_cli.h"

namespace fs = std::filesystem;

namespace {

// Writes the text's bytes as they are; nothing, not even a newline, is added.
void WriteText(const std::string& path, const std::string& text)
{
    WriteWholeFile(path, Bytes(text.begin(), text.end()));
}

struct SameFileCase {
    const char* name;
    std::vector<std::string> args;
    int nStatus;
    // Either the whole of standard error, or, when it starts with "*", a piece of it that must
    // appear.
    std::string err; // English
};
void PrintTo(const SameFileCase& c, std::ostream* os) { *os << c.name; }

std::string IsInput(const std::string& output, const std::string& input)
{
    // The output is named as spelled on the command line, then the input it would overwrite, with
    // the closing newline.
    return Text(Msg::OutputIsInput, Language::English, {output, input}) + "\n";
}
std::string Twice(const std::string& a, const std::string& b)
{
    // The two outputs that are one file appear in the order the command gave them.
    return Text(Msg::OutputTwice, Language::English, {a, b}) + "\n";
}

class SameFileTest : public ::testing::TestWithParam<SameFileCase> {
protected:
    void SetUp() override
    {
        WriteWholeFile(dir.File("a.wav"), Pcm16File(TestSamples(6000, 0.05, 0.4, 1), 1, 16000));
        WriteWholeFile(dir.File("b.wav"), Pcm16File(TestSamples(6000, 0.21, 0.013, 2), 1, 16000));
        // The relative target resolves inside the test folder, so link.wav is another name for the
        // input b.wav.
        fs::create_symlink("b.wav", dir.Path() / "link.wav");
        // sub stays empty; the test checks afterwards that nothing was written through the sub/..
        // spellings.
        fs::create_directories(dir.Path() / "sub");
        // This synth run leaves made.wav and r.json, a recipe whose inputs are a.wav and b.wav,
        // for the replay cases.
        const CliRun made = RunCli({"synth", "a.wav", "b.wav", "--n", "256", "--ampl", "1", "--phase", "2", "-o",
                                    "made.wav", "--recipe", "r.json"},
                                   dir.Path().string());
        ASSERT_EQ(made.nStatus, 0) << made.err;
        // The second job's output, sub/../b.wav, is b.wav, an input only of the third job, so
        // outputs must be checked against the inputs of the whole batch.
        WriteText(dir.File("into_input.csv"), "file1,file2,n,ampl,phase,output\n"
                                              "a.wav,a.wav,64,1,2,one.wav\n"
                                              "a.wav,a.wav,64,1,2,sub/../b.wav\n"
                                              "b.wav,a.wav,64,1,2,two.wav\n");
        // The second row would write its table over a.wav, the first row's input.
        WriteText(dir.File("table_on_input.csv"), "kind,file1,n,output\n"
                                                  "spectrum,a.wav,64,t.json\n"
                                                  "spectrum,b.wav,64,a.wav\n");
        // Both rows write one.wav under two spellings, which is the duplicate-output case with
        // exit 2.
        WriteText(dir.File("twice.csv"), "file1,file2,n,ampl,phase,output\n"
                                         "a.wav,b.wav,64,1,2,one.wav\n"
                                         "a.wav,b.wav,64,1,2,./sub/../one.wav\n");
    }
    TempDir dir;
};

const std::vector<std::string> kSynth = {"synth", "a.wav", "b.wav", "--n", "64", "--ampl", "1", "--phase", "2"};
// Appends the case's options to the base synth command, which is 64 points with ampl 1 and phase
// 2.
std::vector<std::string> Synth(std::vector<std::string> more)
{
    std::vector<std::string> args = kSynth;
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST_P(SameFileTest, IsRefusedNamingBothAndChangesNothing)
{
    const SameFileCase& c = GetParam();
    std::map<std::string, Bytes> before;
    // Only top-level non-folders are snapshotted; sub is checked separately for being empty.
    for (const std::string& name : dir.Entries())
        if (!fs::is_directory(dir.Path() / name))
            before[name] = ReadWholeFile(dir.File(name));
    const CliRun run = RunCli(c.args, dir.Path().string(), "en_US.UTF-8");
    EXPECT_EQ(run.nStatus, c.nStatus) << run.err;
    // A leading "*" marks a known ending: the batch prefixes the message with its file and line.
    if (c.err.rfind("*", 0) == 0) // only the end of the text is known (a batch's line prefix)
        EXPECT_NE(run.err.find(c.err.substr(1)), std::string::npos) << run.err;
    else
        EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    std::map<std::string, Bytes> after;
    for (const std::string& name : dir.Entries())
        if (!fs::is_directory(dir.Path() / name))
            after[name] = ReadWholeFile(dir.File(name));
    EXPECT_EQ(after, before);
    // Nothing may appear in sub, not even a temporary.
    EXPECT_TRUE(FolderEntries(dir.Path() / "sub").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, SameFileTest,
    ::testing::Values(
        SameFileCase{"SynthOverInput", Synth({"-o", "b.wav", "--force"}), 1, IsInput("b.wav", "b.wav")},
        SameFileCase{"SynthOverInputSpelledOtherwise", Synth({"-o", "sub/../a.wav", "--force"}), 1,
                     IsInput("sub/../a.wav", "a.wav")},
        SameFileCase{"SynthThroughALink", Synth({"-o", "link.wav", "--force"}), 1, IsInput("link.wav", "b.wav")},
        SameFileCase{"RecipeOverInput", Synth({"-o", "new.wav", "--recipe", "a.wav", "--force"}), 1,
                     IsInput("a.wav", "a.wav")},
        SameFileCase{"RecipeIsTheSound", Synth({"-o", "new.wav", "--recipe", "./new.wav"}), 1,
                     Twice("new.wav", "./new.wav")},
        SameFileCase{"ReplayOverInput", {"replay", "r.json", "-o", "a.wav", "--force"}, 1, IsInput("a.wav", "a.wav")},
        SameFileCase{"ReplayOverItsRecipe", {"replay", "r.json", "-o", "r.json", "--force"}, 1,
                     IsInput("r.json", "r.json")},
        SameFileCase{"SpectrumOverInput", {"spectrum", "a.wav", "--n", "64", "-o", "a.wav", "--force"}, 1,
                     IsInput("a.wav", "a.wav")},
        SameFileCase{"StftOverInput", {"stft", "a.wav", "b.wav", "--length", "256", "-o", "link.wav", "--force"}, 1,
                     IsInput("link.wav", "b.wav")},
        SameFileCase{"StftRecipeIsTheSound", {"stft", "a.wav", "b.wav", "-o", "s.wav", "--recipe", "sub/../s.wav"}, 1,
                     Twice("s.wav", "sub/../s.wav")},
        SameFileCase{"BatchJobOverAnotherJobsInput", {"batch", "into_input.csv", "--force"}, 1,
                     IsInput("sub/../b.wav", "b.wav")},
        SameFileCase{"BatchTableOverInput", {"batch", "table_on_input.csv", "--force"}, 1,
                     IsInput("a.wav", "a.wav")},
        SameFileCase{"BatchOneFileTwice", {"batch", "twice.csv", "--force"}, 2,
                     "*" + Text(Msg::JobsDuplicateOutput, Language::English, {"2", "./sub/../one.wav"}) + "\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
