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

// One refusal: the command-line arguments, run inside a folder of prepared files, and the English
// line that must close standard error.
struct ReasonCase {
    const char* name;
    std::vector<std::string> args;
    std::string lastLine; // the reason's line (English), the last of standard error
};
// Lets gtest print a failing case by its name.
void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.name; }

class ErrorReasonsTest : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(ErrorReasonsTest, NamesTheFileAndTheReason)
{
    const ReasonCase& c = GetParam();
    TempDir dir;
    // a.wav at 8000 Hz and b16k.wav at 16000 Hz are the pair whose rates differ; the files after
    // them are ones no sound reader accepts, each for a different reason.
    WriteWholeFile(dir.File("a.wav"), Pcm16File(TestSamples(3000, 0.05, 0.4, 1), 1, 8000));
    WriteWholeFile(dir.File("b16k.wav"), Pcm16File(TestSamples(3000, 0.05, 0.4, 1), 1, 16000));
    WriteWholeFile(dir.File("empty.wav"), Bytes{});
    WriteWholeFile(dir.File("text.wav"), Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
    WriteWholeFile(dir.File("rf64.wav"), Bytes{'R', 'F', '6', '4', 0xff, 0xff, 0xff, 0xff, 'W', 'A', 'V', 'E'});
    WriteWholeFile(dir.File("rifx.wav"), Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 4, 'W', 'A', 'V', 'E'});
    // afile is a plain file, so any path under it, such as afile/o.wav, finds a file where a
    // folder must be.
    WriteWholeFile(dir.File("afile"), Bytes{'x'});
    fs::create_directory(dir.File("folder.wav"));
    // If the pipe cannot be made the test stops here, since the fifo case would otherwise test a
    // missing file.
    ASSERT_EQ(mkfifo(dir.File("fifo.wav").c_str(), 0600), 0);
    // The job uses a.wav for both inputs, so the batch can fail only on the folder given to
    // --out-dir.
    const std::string jobs = "file1,file2,n,ampl,phase,output\na.wav,a.wav,64,1,2,o.wav\n";
    WriteWholeFile(dir.File("j.csv"), Bytes(jobs.begin(), jobs.end()));
    // Both snapshots are taken after every file is in place, so any change or leftover from the
    // run shows up when they are compared after it.
    const auto before = FilesUnder(dir.Path());
    const auto entries = dir.Entries();

    // The en_US.UTF-8 locale makes the program give its reasons in English, matching lastLine.
    const CliRun run = RunCli(c.args, dir.Path().string(), "en_US.UTF-8");
    EXPECT_EQ(run.nStatus, 1) << run.err;
    ASSERT_GE(run.err.size(), c.lastLine.size() + 1) << run.err;
    // The reason must be the last line and must follow a newline, so it stands on a line of its
    // own. For Missing, the tail must be "\nnone.wav: No such file or directory\n".
    EXPECT_EQ(run.err.substr(run.err.size() - c.lastLine.size() - 2), "\n" + c.lastLine + "\n") << run.err;
    EXPECT_EQ(FilesUnder(dir.Path()), before);
    EXPECT_EQ(dir.Entries(), entries);
}

// Arguments for a synth run that are valid in everything but the output. Synth appends the output
// and --force, so an output that already exists, such as folder.wav or /dev/full, is refused for
// its kind and not because it exists.
const std::vector<std::string> kSynth = {"synth", "a.wav", "a.wav", "--n", "64", "--ampl", "1", "--phase", "2", "-o"};
std::vector<std::string> Synth(const std::string& output)
{
    std::vector<std::string> args = kSynth;
    args.push_back(output);
    args.push_back("--force");
    return args;
}

// Missing gives the system's own message for the error in the chosen locale. The text, RF64 and
// RIFX cases quote the file's first four bytes, such as "hell" from "hello\n". /dev/zero and
// /dev/full are devices the system already has.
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
        ReasonCase{"OutDirUnderAFile", {"batch", "j.csv", "--out-dir", "afile/res"}, "afile/res: afile is not a folder"},
        ReasonCase{"RecipeMissing", {"replay", "none.json"}, "none.json: No such file or directory"},
        ReasonCase{"RecipeIsAFolder", {"replay", "folder.wav"}, "folder.wav: it is a folder"},
        ReasonCase{"JobsMissing", {"batch", "none.csv"}, "none.csv: No such file or directory"},
        ReasonCase{"JobsIsAFolder", {"batch", "folder.wav"}, "folder.wav: it is a folder"}),
    [](const auto& info) { return std::string(info.param.name); });

// The commands of the short-time synthesis and of intelligibility, and the listening kit: each
// refusal's last line is "path: reason", in each of the program's languages.
struct CommandCase {
    // Kept as a std::string because CommandCases builds it at run time from the reader's and the
    // file kind's names.
    std::string name;
    std::vector<std::string> args;
    std::string path; // the file the reason is about
    // A message id and not text: the test renders it through Text once per language, with
    // reasonArgs filling its "{}" places.
    Msg reason;
    std::vector<std::string> reasonArgs;
};
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class CommandReasonsTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandReasonsTest, NamesTheFileAndTheReasonInTheProgramsLanguage)
{
    const CommandCase& c = GetParam();
    // The same folder serves both languages, so the first run must leave it exactly as it was for
    // the second run to begin from the same files.
    TempDir dir;
    WriteWholeFile(dir.File("a.wav"), Pcm16File(TestSamples(3000, 0.05, 0.4, 1), 1, 8000));
    WriteWholeFile(dir.File("empty.wav"), Bytes{});
    WriteWholeFile(dir.File("text.wav"), Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
    WriteWholeFile(dir.File("afile"), Bytes{'x'});
    fs::create_directory(dir.File("folder.wav"));
    fs::create_directory(dir.File("folder.png"));
    // res holds a plain file named kit, so a sweep with --kit finds a file where its kit folder
    // must go.
    fs::create_directory(dir.File("res"));
    WriteWholeFile(dir.File("res/kit"), Bytes{'x'});
    ASSERT_EQ(mkfifo(dir.File("fifo.wav").c_str(), 0600), 0);
    const auto before = FilesUnder(dir.Path());
    const auto entries = dir.Entries();
    // The entries inside res are compared as well, since a failed kit run would leave its traces
    // beside res/kit rather than in the top folder.
    const auto inRes = FolderEntries(dir.Path() / "res");

    for (const auto& [locale, language] : {std::pair{"en_US.UTF-8", Language::English}, std::pair{"ru_RU.UTF-8", Language::Russian}}) {
        std::string reason = Text(c.reason, language);
        for (const std::string& arg : c.reasonArgs) // the reason's arguments, in order
            reason.replace(reason.find("{}"), 2, arg);
        // lastLine carries its own newline, so the comparison below adds only the newline before
        // it.
        const std::string lastLine = c.path + ": " + reason + "\n";
        const CliRun run = RunCli(c.args, dir.Path().string(), locale);
        EXPECT_EQ(run.nStatus, 1) << locale << "\n" << run.err;
        ASSERT_GE(run.err.size(), lastLine.size() + 1) << locale << "\n" << run.err;
        EXPECT_EQ(run.err.substr(run.err.size() - lastLine.size() - 1), "\n" + lastLine) << locale << "\n" << run.err;
        EXPECT_EQ(FilesUnder(dir.Path()), before) << locale;
        EXPECT_EQ(dir.Entries(), entries) << locale;
        EXPECT_EQ(FolderEntries(dir.Path() / "res"), inRes) << locale;
    }
}

// Each command that reads sounds, for each kind of file that is no sound; then the outputs.
std::vector<CommandCase> CommandCases()
{
    // A kind of path no command can read as a sound, with the reason each command must give for
    // it.
    struct Unreadable {
        const char* name;
        std::string path;
        Msg reason;
        std::vector<std::string> reasonArgs;
    };
    const Unreadable unreadable[] = {{"Missing", "none.wav", Msg::SysNoEntry, {}},
                                     {"AFolder", "folder.wav", Msg::FaultIsFolder, {}},
                                     {"AFifo", "fifo.wav", Msg::FaultNotRegular, {}},
                                     {"ADevice", "/dev/zero", Msg::FaultNotRegular, {}},
                                     {"Empty", "empty.wav", Msg::FaultEmpty, {}},
                                     {"Text", "text.wav", Msg::FaultNotWave, {"hell"}}};
    // Arguments common to every sweep here, appended after -o so the sweeps differ only in their
    // input and output.
    const std::vector<std::string> sweepRest = {"--lengths", "16", "--modes", "magnitude-zero-phase"};
    std::vector<CommandCase> cases;
    for (const Unreadable& u : unreadable) {
        std::vector<std::string> sweep = {"sweep", u.path, "-o", "out"};
        sweep.insert(sweep.end(), sweepRest.begin(), sweepRest.end());
        // Each unreadable path is placed in every reading position: stft's first and second input,
        // spectrogram's input, each side of score, and sweep's input. With six kinds and six
        // readers this gives 36 cases, named like "StftSecondReadsAFifo".
        const std::vector<std::pair<std::string, std::vector<std::string>>> readers = {
            {"Stft", {"stft", u.path, "--mode", "magnitude-zero-phase", "-o", "o.wav"}},
            {"StftSecond", {"stft", "a.wav", u.path, "-o", "o.wav"}},
            {"Spectrogram", {"spectrogram", u.path, "-o", "s.png"}},
            {"ScoreReference", {"score", u.path, "a.wav"}},
            {"ScoreTest", {"score", "a.wav", u.path}},
            {"Sweep", sweep}};
        for (const auto& [command, args] : readers)
            cases.push_back({command + "Reads" + u.name, args, u.path, u.reason, u.reasonArgs});
    }
    // A sweep's refusal names the stimuli folder it would make under the output
    // (afile/res/stimuli), while the reason names the part that is not a folder.
    std::vector<std::string> underAFile = {"sweep", "a.wav", "-o", "afile/res"};
    underAFile.insert(underAFile.end(), sweepRest.begin(), sweepRest.end());
    std::vector<std::string> underADevice = {"sweep", "a.wav", "-o", "/dev/full"};
    underADevice.insert(underADevice.end(), sweepRest.begin(), sweepRest.end());
    // res exists as a folder but res/kit is a plain file, so the refusal and its reason both name
    // res/kit.
    std::vector<std::string> kitInTheWay = {"sweep", "a.wav", "-o", "res", "--kit"};
    kitInTheWay.insert(kitInTheWay.end(), sweepRest.begin(), sweepRest.end());
    const std::vector<CommandCase> writers = {
        {"StftOutputFolderMissing", {"stft", "a.wav", "--mode", "magnitude-zero-phase", "-o", "nodir/o.wav"}, "nodir/o.wav", Msg::FaultFolderMissing, {"nodir"}},
        {"StftOutputIsAFolder", {"stft", "a.wav", "--mode", "magnitude-zero-phase", "-o", "folder.wav"}, "folder.wav", Msg::FaultIsFolder, {}},
        {"StftOutputIsADevice", {"stft", "a.wav", "--mode", "magnitude-zero-phase", "-o", "/dev/full", "--force"}, "/dev/full", Msg::FaultNotRegular, {}},
        {"StftRecipeFolderMissing", {"stft", "a.wav", "--mode", "magnitude-zero-phase", "-o", "o.wav", "--recipe", "nodir/r.json"}, "nodir/r.json",
         Msg::FaultFolderMissing, {"nodir"}},
        {"StftRecipeIsADevice", {"stft", "a.wav", "--mode", "magnitude-zero-phase", "-o", "o.wav", "--recipe", "/dev/full", "--force"}, "/dev/full",
         Msg::FaultNotRegular, {}},
        {"SpectrogramFolderMissing", {"spectrogram", "a.wav", "-o", "nodir/s.png"}, "nodir/s.png",
         Msg::FaultFolderMissing, {"nodir"}},
        {"SpectrogramIsAFolder", {"spectrogram", "a.wav", "-o", "folder.png", "--force"}, "folder.png",
         Msg::FaultIsFolder, {}},
        {"SweepUnderAFile", underAFile, "afile/res/stimuli", Msg::FaultNotAFolder, {"afile"}},
        {"SweepUnderADevice", underADevice, "/dev/full/stimuli", Msg::FaultNotAFolder, {"/dev/full"}},
        {"KitFolderIsAFile", kitInTheWay, "res/kit", Msg::FaultNotAFolder, {"res/kit"}}};
    // The ten output cases follow the 36 reading cases.
    cases.insert(cases.end(), writers.begin(), writers.end());
    return cases;
}

// The name lambda returns the case's std::string name as it is.
INSTANTIATE_TEST_SUITE_P(Commands, CommandReasonsTest, ::testing::ValuesIn(CommandCases()),
                         [](const auto& info) { return info.param.name; });

} // namespace
