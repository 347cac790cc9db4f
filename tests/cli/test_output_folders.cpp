// Batch outputs in subfolders: the folders are made, the files land there and their recipes
// replay; with --out-dir an output that would leave the folder is refused (exit 2, naming the line
// and the folder) before anything is written. Inputs never change; only the expected files appear.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/messages.h"
#include "support_cli.h"

namespace fs = std::filesystem;

namespace {

struct FolderCase {
    const char* name;
    std::string output;            // the jobs file's output column
    std::vector<std::string> args; // after "batch j.csv"
    int nStatus;
    std::string says;              // a piece of standard error (English), "" when not looked at
    std::vector<std::string> made; // every file that appears, relative to the test's folder
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class OutputFoldersTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(OutputFoldersTest, MakesTheFoldersOrRefusesAnOutputThatLeaves)
{
    const FolderCase& c = GetParam();
    TempDir dir;
    WriteWholeFile(dir.File("a.wav"), Pcm16File(TestSamples(3000, 0.05, 0.4, 1), 1, 8000));
    WriteWholeFile(dir.File("b.wav"), Pcm16File(TestSamples(3000, 0.13, 0.2, 2), 1, 8000));
    WriteWholeFile(dir.File("afile"), Bytes{'x'});
    const std::string jobs = "file1,file2,n,ampl,phase,output\na.wav,b.wav,64,1,2," + c.output + "\n";
    WriteWholeFile(dir.File("j.csv"), Bytes(jobs.begin(), jobs.end()));
    const auto before = FilesUnder(dir.Path());

    std::vector<std::string> args = {"batch", "j.csv"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = RunCli(args, dir.Path().string(), "en_US.UTF-8");
    EXPECT_EQ(run.nStatus, c.nStatus) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;

    auto after = FilesUnder(dir.Path());
    std::vector<std::string> made;
    for (const auto& [name, bytes] : after) {
        if (before.count(name))
            EXPECT_EQ(bytes, before.at(name)) << name << " changed";
        else
            made.push_back(name);
    }
    EXPECT_EQ(made, c.made);
    // A recipe written in a subfolder still finds its inputs and its file.
    for (const std::string& name : c.made) {
        if (name.size() > 12 && name.compare(name.size() - 12, 12, ".recipe.json") == 0) {
            EXPECT_EQ(RunCli({"replay", name}, dir.Path().string()).nStatus, 0) << name;
        }
    }
}

const std::string kLeaves = "would lie outside the --out-dir folder res";

INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputFoldersTest,
    ::testing::Values(
        FolderCase{"SubfolderOfOutDir", "syn/o000.wav", {"--out-dir", "res"}, 0, "",
                   {"res/syn/o000.recipe.json", "res/syn/o000.wav"}},
        FolderCase{"SubfoldersBesideTheJobs", "x/y/o.wav", {}, 0, "", {"x/y/o.recipe.json", "x/y/o.wav"}},
        FolderCase{"DotDotThatStaysInside", "syn/../o.wav", {"--out-dir", "res"}, 0, "",
                   {"res/o.recipe.json", "res/o.wav"}},
        FolderCase{"AbsoluteLeaves", "/tmp/trevask-leaves.wav", {"--out-dir", "res"}, 2,
                   "j.csv, line 2: the output /tmp/trevask-leaves.wav " + kLeaves, {}},
        FolderCase{"DotDotLeaves", "../o.wav", {"--out-dir", "res"}, 2, "j.csv, line 2: the output ../o.wav " + kLeaves,
                   {}},
        FolderCase{"DotDotDeeperLeaves", "syn/../../o.wav", {"--out-dir", "res"}, 2, kLeaves, {}},
        FolderCase{"AFileInTheWay", "afile/o.wav", {}, 1, "Could not create the folder afile", {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
