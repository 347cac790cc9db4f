// Every refusal to read or write names the file and the reason: the system's (missing, permission),
// the kind of file (a folder, a pipe or a device, empty, not RIFF/WAVE and not read by libsndfile,
// naming its first bytes), a folder missing or a file in its way, the two sample rates. The exit
// status is 1, no input changes and nothing is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <sys/stat.h>

#include "core/messages.h"
#include "support_cli.h"

namespace fs = std::filesystem;

namespace {

struct ReasonCase {
    const char* name;
    std::vector<std::string> args;
    std::string lastLine; // the reason's line (English), the last of standard error
};
void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.name; }

std::map<std::string, Bytes> RegularFiles(const fs::path& folder)
{
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = ReadWholeFile(entry.path().string());
    return files;
}

class ErrorReasonsTest : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(ErrorReasonsTest, NamesTheFileAndTheReason)
{
    const ReasonCase& c = GetParam();
    TempDir dir;
    WriteWholeFile(dir.File("a.wav"), Pcm16File(TestSamples(3000, 0.05, 0.4, 1), 1, 8000));
    WriteWholeFile(dir.File("b16k.wav"), Pcm16File(TestSamples(3000, 0.05, 0.4, 1), 1, 16000));
    WriteWholeFile(dir.File("empty.wav"), Bytes{});
    WriteWholeFile(dir.File("text.wav"), Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
    WriteWholeFile(dir.File("rf64.wav"), Bytes{'R', 'F', '6', '4', 0xff, 0xff, 0xff, 0xff, 'W', 'A', 'V', 'E'});
    WriteWholeFile(dir.File("rifx.wav"), Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 4, 'W', 'A', 'V', 'E'});
    WriteWholeFile(dir.File("afile"), Bytes{'x'});
    fs::create_directory(dir.File("folder.wav"));
    ASSERT_EQ(mkfifo(dir.File("fifo.wav").c_str(), 0600), 0);
    const std::string jobs = "file1,file2,n,ampl,phase,output\na.wav,a.wav,64,1,2,o.wav\n";
    WriteWholeFile(dir.File("j.csv"), Bytes(jobs.begin(), jobs.end()));
    const auto before = RegularFiles(dir.Path());
    const auto entries = dir.Entries();

    const CliRun run = RunCli(c.args, dir.Path().string(), "en_US.UTF-8");
    EXPECT_EQ(run.nStatus, 1) << run.err;
    ASSERT_GE(run.err.size(), c.lastLine.size() + 1) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - c.lastLine.size() - 2), "\n" + c.lastLine + "\n") << run.err;
    EXPECT_EQ(RegularFiles(dir.Path()), before);
    EXPECT_EQ(dir.Entries(), entries);
}

const std::vector<std::string> kSynth = {"synth", "a.wav", "a.wav", "--n", "64", "--ampl", "1", "--phase", "2", "-o"};
std::vector<std::string> Synth(const std::string& output)
{
    std::vector<std::string> args = kSynth;
    args.push_back(output);
    args.push_back("--force");
    return args;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ErrorReasonsTest,
    ::testing::Values(
        ReasonCase{"Missing", {"info", "none.wav"}, "none.wav: No such file or directory"},
        ReasonCase{"AFolder", {"info", "folder.wav"}, "folder.wav: it is a folder"},
        ReasonCase{"AFifo", {"info", "fifo.wav"}, "fifo.wav: it is not a regular file (a pipe or a device)"},
        ReasonCase{"ADevice", {"info", "/dev/zero"}, "/dev/zero: it is not a regular file (a pipe or a device)"},
        ReasonCase{"Empty", {"info", "empty.wav"}, "empty.wav: the file is empty"},
        ReasonCase{"Text", {"info", "text.wav"},
                   "text.wav: it is not a RIFF/WAVE file (it begins with \"hell\"), and libsndfile does not read it either"},
        ReasonCase{"Rf64", {"info", "rf64.wav"},
                   "rf64.wav: it is not a RIFF/WAVE file (it begins with \"RF64\"), and libsndfile does not read it either"},
        ReasonCase{"Rifx", {"info", "rifx.wav"},
                   "rifx.wav: it is not a RIFF/WAVE file (it begins with \"RIFX\"), and libsndfile does not read it either"},
        ReasonCase{"SynthInputMissing", {"synth", "a.wav", "gone.wav", "--n", "64", "--ampl", "1", "--phase", "2", "-o", "o.wav"},
                   "gone.wav: No such file or directory"},
        ReasonCase{"RatesDiffer", {"synth", "a.wav", "b16k.wav", "--n", "64", "--ampl", "1", "--phase", "2", "-o", "o.wav"},
                   "a.wav: 8000 Hz, b16k.wav: 16000 Hz"},
        ReasonCase{"OutputFolderMissing", Synth("nodir/o.wav"), "nodir/o.wav: the folder nodir does not exist"},
        ReasonCase{"OutputIsAFolder", Synth("folder.wav"), "folder.wav: it is a folder"},
        ReasonCase{"OutputIsADevice", Synth("/dev/full"), "/dev/full: it is not a regular file (a pipe or a device)"},
        ReasonCase{"OutputUnderAFile", Synth("afile/o.wav"), "afile/o.wav: afile is not a folder"},
        ReasonCase{"TableFolderMissing", {"spectrum", "a.wav", "--n", "64", "-o", "nodir/s.json"},
                   "nodir/s.json: the folder nodir does not exist"},
        ReasonCase{"OutDirUnderAFile", {"batch", "j.csv", "--out-dir", "afile/res"}, "afile/res: afile is not a folder"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
