// trevask-cli batch: many jobs on worker threads (or processes), each giving what the single command gives; a
// failing job stops no other; a malformed jobs file names its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "support_cli.h"
#include "cli/batch.h"
#include "core/messages.h"
#include "core/sha256.h"

namespace fs = std::filesystem;

namespace {

// Turns the text into Bytes and writes them as the whole file; every jobs file in these tests is
// written this way.
void WriteText(const std::string& path, const std::string& text)
{
    WriteWholeFile(path, Bytes(text.begin(), text.end()));
}

class BatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // in/ is made before the sounds are written into it. The jobs files go there too, and
        // their relative names are resolved from it.
        fs::create_directories(dir.Path() / "in");
        WriteWholeFile(dir.File("in/a.wav"), Pcm16File(TestSamples(5000, 0.05, 0.4, 1), 1, 16000));
        WriteWholeFile(dir.File("in/b.wav"), Pcm16File(TestSamples(5000, 0.21, 0.013, 2), 1, 16000));
        WriteWholeFile(dir.File("in/c.wav"), Pcm16File(TestSamples(5000, 0.21, 0.013, 2), 1, 8000));
    }
    // Path of a name inside in/. Jobs files in these tests use bare names such as a.wav, and the
    // checks expect outputs without --out-dir to land in that folder too.
    std::string In(const std::string& name) const { return dir.File("in/" + name); }
    TempDir dir;
};

// Six jobs over nine text lines, with the comment and the blank line counted in the numbering. Job
// 3 (sixth line) mixes a.wav with c.wav at another rate, and job 5 (eighth line) reads a missing
// file; both are expected to fail, leaving 4 done and 2 failed. Words stand for numbers: "zero"
// phase and "flat" amplitude map to 0, and "no" or an empty invert maps to 0.
const char* const kJobs = "# a comment\n"
                          "kind,file1,pos1,file2,pos2,n,ampl,phase,k,invert,output\n"
                          "synth,a.wav,0,b.wav,100,256,1,2,0,,one.wav\n"
                          "synth,a.wav,10,b.wav,0,1024,2,zero,0.25,1,two.wav\n"
                          "\n"
                          "synth,a.wav,0,c.wav,0,64,1,2,0,,rates.wav\n"
                          "spectrum,b.wav,40,,,64,,,,,b.csv\n"
                          "synth,missing.wav,0,b.wav,0,64,flat,2,0,,four.wav\n"
                          "synth,\"a.wav\",5,b.wav,6,64,flat,1,-1,no,three.wav\n";

// A job that fails at run time makes the batch exit 1, not the 2 that a malformed jobs file gives,
// and the other jobs still write their outputs.
TEST_F(BatchTest, EveryJobRunsAndOneFailureStopsNoOther)
{
    WriteText(In("jobs.csv"), kJobs);
    const std::string out = dir.File("out");
    fs::create_directories(out);
    // The English locale makes the messages English so they can be matched. "-j 2" runs two
    // workers, so jobs may finish out of order.
    const CliRun run = RunCli({"batch", In("jobs.csv"), "-j", "2", "--out-dir", out}, {}, "en_US.UTF-8");
    EXPECT_EQ(run.nStatus, 1) << run.err;

    const Bytes one = ReadWholeFile(out + "/one.wav"), two = ReadWholeFile(out + "/two.wav"),
                three = ReadWholeFile(out + "/three.wav");
    // Each sound must equal what the test computes itself from the same windows. The third one
    // checks the word mapping: flat → 0 and k "-1" → -1.0f.
    EXPECT_EQ(one, ExpectedSynthBytes(In("a.wav"), 0, In("b.wav"), 100, 256, 1, 2, 0.0f, 0));
    EXPECT_EQ(two, ExpectedSynthBytes(In("a.wav"), 10, In("b.wav"), 0, 1024, 2, 0, 0.25f, 1));
    EXPECT_EQ(three, ExpectedSynthBytes(In("a.wav"), 5, In("b.wav"), 6, 64, 0, 1, -1.0f, 0));
    // The spectrum command prints its table on standard output. The batch must write exactly those
    // bytes into b.csv, the format taken from the output's extension.
    const CliRun single = RunCli({"spectrum", In("b.wav"), "--pos", "40", "--n", "64"});
    const Bytes csv = ReadWholeFile(out + "/b.csv");
    EXPECT_EQ(std::string(csv.begin(), csv.end()), single.out);

    // Each synthesised file has its recipe, and the recipe replays.
    const auto recipe = nlohmann::json::parse(ReadWholeFile(out + "/two.recipe.json"));
    // The recipe beside two.wav carries the sound's digest and keeps k as the text written in the
    // jobs file ("0.25"), not a reformatted number.
    EXPECT_EQ(recipe["output"]["sha256"], Sha256OfBytes(two.data(), two.size()));
    EXPECT_EQ(recipe["k"]["text"], "0.25");
    // Replaying the recipe must succeed; exit 0 is all that is checked.
    EXPECT_EQ(RunCli({"replay", out + "/two.recipe.json"}).nStatus, 0);

    // Plain lines (standard error is no terminal), the failures named by job and line, a summary.
    EXPECT_NE(run.err.find("job 3 (line 6) failed: Synthesis rejected"), std::string::npos) << run.err;
    // The failure line names the missing input by its full path, which In gives.
    EXPECT_NE(run.err.find("job 5 (line 8) failed: Message about the sound file - " + In("missing.wav")),
              std::string::npos)
        << run.err;
    // A line per finished job, after a bracketed prefix, appears only because standard error here
    // is a pipe; the terminal test expects none.
    EXPECT_NE(run.err.find("] job 1 (line 3) done: " + out + "/one.wav"), std::string::npos) << run.err;
    // No carriage returns: progress is redrawn in place only on a terminal.
    EXPECT_EQ(run.err.find("\r"), std::string::npos);
    // The summary counts every job, including the two failures.
    EXPECT_NE(run.err.find("Jobs: 6, done: 4, failed: 2.\n"), std::string::npos) << run.err;
    // Standard output lists every file made with its digest, as sha256sum does.
    EXPECT_NE(run.out.find(Sha256OfBytes(one.data(), one.size()) + "  " + out + "/one.wav\n"), std::string::npos);
    // A job that fails leaves no output file behind.
    EXPECT_FALSE(fs::exists(out + "/rates.wav"));
}

// Twelve synth jobs in a file with no kind column, so every row is taken as synth. Windows run up
// to pos1 3300 + 1024 = 4324 samples, inside the 5000-sample inputs. k is written by
// std::to_string, as in "0.100000".
TEST_F(BatchTest, TwoWorkersGiveWhatOneGives)
{
    std::string jobs = "file1,pos1,file2,pos2,n,ampl,phase,k,output\n";
    // Every third job (i = 0, 3, 6, 9) uses the "flat" amplitude word; the others use 2.
    for (int i = 0; i < 12; ++i)
        jobs += "a.wav," + std::to_string(i * 300) + ",b.wav," + std::to_string(4000 - i * 200) + ",1024," +
                (i % 3 == 0 ? "flat" : "2") + ",1," + std::to_string(i * 0.1) + ",o" + std::to_string(i) + ".wav\n";
    WriteText(In("jobs.csv"), jobs);
    // The output folders do not exist yet: they are made.
    ASSERT_EQ(RunCli({"batch", In("jobs.csv"), "-j", "1", "--out-dir", dir.File("j1")}).nStatus, 0);
    ASSERT_EQ(RunCli({"batch", In("jobs.csv"), "-j", "2", "--out-dir", dir.File("j2/deeper")}).nStatus, 0);
    for (int i = 0; i < 12; ++i) {
        const std::string name = "o" + std::to_string(i) + ".wav";
        const Bytes a = ReadWholeFile(dir.File("j1/" + name));
        // A 44-byte WAV header plus 1024 mono 16-bit samples of 2 bytes each, so the output has N
        // samples.
        ASSERT_EQ(a.size(), 44u + 2048u);
        EXPECT_EQ(a, ReadWholeFile(dir.File("j2/deeper/" + name))) << name;
    }
    // A second run replaces nothing without --force.
    const CliRun again = RunCli({"batch", In("jobs.csv"), "-j", "2", "--out-dir", dir.File("j2/deeper")});
    EXPECT_EQ(again.nStatus, 1);
    EXPECT_NE(again.err.find("--force"), std::string::npos);
    // With --force the same run replaces the files and succeeds, here with the default worker
    // count.
    EXPECT_EQ(RunCli({"batch", In("jobs.csv"), "--force", "--out-dir", dir.File("j2/deeper")}).nStatus, 0);
}

// Worker threads and worker processes run the same jobs into the same bytes, each job as the
// analysis and mixing of its own windows (jobs at several N run side by side on the threads), and
// every job is reported once, with the count of finished jobs going up by one each time.
TEST_F(BatchTest, ThreadsAndProcessesWriteWhatEachJobComputesAlone)
{
    // Window sizes cycle through these eight, so jobs of different N run side by side. The
    // 16384-sample windows are longer than the 5000-sample inputs, yet every job is still expected
    // to succeed.
    const int sizes[] = {64, 4096, 256, 1024, 16384, 64, 4096, 1024};
    std::vector<Job> jobs;
    for (int i = 0; i < 16; ++i) {
        Job job;
        // Positions and settings vary with i: amplitude source i % 3 gives 0, 1, 2; phase source
        // alternates 2 and 1; k goes 0, 0.125, …, 1.875; invert alternates. The output is filled
        // in per worker kind below.
        job.synth.request = SynthRequest{In("a.wav"), 37 * i, In("b.wav"), 4000 - 211 * i, sizes[i % 8],
                                         MixSettings{i % 3, 2 - i % 2, 0.125f * i, i % 2}, ""};
        jobs.push_back(job);
    }
    // The same job list runs once on threads and once on processes, each into its own folder.
    for (const BatchWorkers kind : {BatchWorkers::Threads, BatchWorkers::Processes}) {
        const std::string folder = dir.File(kind == BatchWorkers::Threads ? "threads" : "processes");
        fs::create_directories(folder);
        // The jobs vector is reused, so only the output paths change between the two runs.
        for (size_t i = 0; i < jobs.size(); ++i)
            jobs[i].synth.request.output = folder + "/o" + std::to_string(i) + ".wav";
        std::vector<int> reports(jobs.size(), 0);
        std::vector<size_t> counts;
        BatchOptions options;
        options.nWorkers = 3;
        options.workers = kind;
        // The callback counts the reports for each job index and records the finished count of
        // each call. The checks below require each job reported exactly once and finished to read
        // 1, 2, …, 16 in call order.
        const auto outcomes = RunBatch(jobs, options, [&](const JobReport& report, size_t finished, size_t total) {
            ++reports[report.nIndex];
            counts.push_back(finished);
            EXPECT_EQ(total, jobs.size());
        });
        // Outcomes follow the order of the jobs, not the order in which they finished.
        ASSERT_EQ(outcomes.size(), jobs.size());
        for (size_t i = 0; i < jobs.size(); ++i) {
            const SynthRequest& r = jobs[i].synth.request;
            EXPECT_TRUE(outcomes[i].bOk) << outcomes[i].message;
            EXPECT_EQ(reports[i], 1) << i;
            EXPECT_EQ(counts[i], i + 1);
            const Bytes bytes = ReadWholeFile(r.output);
            // Each file must match the test's own analysis and mix of that job's two windows,
            // computed with the same request fields.
            EXPECT_EQ(bytes, ExpectedSynthBytes(r.path1, r.nPos1, r.path2, r.nPos2, r.N, r.mix.nAmplSource,
                                                r.mix.nPhaseSource, r.mix.fPhaseFactor, r.mix.bInvertPhase))
                << r.output;
            // The digest in each outcome must be that of the bytes actually written.
            EXPECT_EQ(outcomes[i].sha256, Sha256OfBytes(bytes.data(), bytes.size())) << r.output;
        }
    }
}

// An output folder that cannot be made (a file stands in its way) stops the batch before any job,
// with a message that names it; a malformed jobs file makes no folder.
TEST_F(BatchTest, AnOutputFolderThatCannotBeMadeRunsNothing)
{
    // A valid one-job file, so only the output folder can stop it.
    WriteText(In("jobs.csv"), "file1,file2,n,ampl,phase,output\na.wav,b.wav,64,1,2,x.wav\n");
    // A plain file named "blocker" makes "blocker/out" impossible to create as a folder.
    WriteText(dir.File("blocker"), "a file");
    // The output folder lies under that file, so creating it must fail before any job starts.
    const CliRun run = RunCli({"batch", In("jobs.csv"), "--out-dir", dir.File("blocker/out")}, {}, "en_US.UTF-8");
    EXPECT_EQ(run.nStatus, 1);
    // The exact text is checked: a sentence naming the folder, then a line giving the reason.
    EXPECT_EQ(run.err, "Could not create the folder " + dir.File("blocker/out") + ".\n" + dir.File("blocker/out") + ": " +
                           dir.File("blocker") + " is not a folder\n");
    // No job ran, so the job's output is absent from in/ as well.
    EXPECT_FALSE(fs::exists(In("x.wav")));

    // n of 65 is refused while the file is read, giving exit 2. The output folder must not have
    // been created yet, so validation comes before creating folders.
    WriteText(In("bad.csv"), "file1,file2,n,ampl,phase,output\na.wav,b.wav,65,1,2,x.wav\n");
    EXPECT_EQ(RunCli({"batch", In("bad.csv"), "--out-dir", dir.File("never")}).nStatus, 2);
    EXPECT_FALSE(fs::exists(dir.File("never")));
}

// A batch stopped from outside in the middle (Ctrl-C, or killed outright as a scheduler does)
// leaves only complete files in its output folder: every sound whole, every recipe whole, and no
// temporary of any kind.
TEST_F(BatchTest, AStoppedBatchLeavesOnlyCompleteFiles)
{
    // 70000 samples, so 400 jobs of N = 65536 with positions up to 399 and 798 stay inside the
    // sound. Each job is large enough that the batch is still running when it is stopped.
    WriteWholeFile(In("long.wav"), Pcm16File(TestSamples(70000, 0.05, 0.4, 3), 1, 16000));
    std::string jobs = "file1,pos1,file2,pos2,n,ampl,phase,output\n";
    const int total = 400;
    for (int i = 0; i < total; ++i)
        jobs += "long.wav," + std::to_string(i) + ",long.wav," + std::to_string(2 * i) + ",65536,1,2,o" +
                std::to_string(i) + ".wav\n";
    WriteText(In("jobs.csv"), jobs);
    // SIGINT lets the program react, while SIGKILL gives it no chance; either way only whole files
    // may remain.
    for (const int signal : {SIGINT, SIGKILL}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGKILL");
        const fs::path out = dir.Path() / ("out" + std::to_string(signal));
        fs::create_directories(out);
        // The batch is started by hand rather than through RunCli so the test gets its pid and can
        // signal its whole process group.
        const pid_t pid = fork();
        if (pid == 0) {
            // The group includes any worker processes the batch starts, so one signal sent to the
            // group reaches them all.
            setpgid(0, 0); // the batch and its workers, as a terminal's foreground group
            // The batch's standard output and standard error are discarded, since nothing here
            // checks them.
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            const std::string program = CliPath(), jobsFile = In("jobs.csv"), outDir = out.string();
            // execl only returns on failure.
            execl(program.c_str(), program.c_str(), "batch", jobsFile.c_str(), "-j", "2", "--out-dir", outDir.c_str(),
                  static_cast<char*>(nullptr));
            // _exit leaves the forked copy of the test without running its exit handlers.
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        // The parent sets the group too, so the group exists whichever side runs first, before
        // kill targets it.
        setpgid(pid, pid);
        // Stopped once some results are there, while the workers are in the middle of others.
        auto count = [&] {
            size_t n = 0;
            for (const auto& entry : fs::directory_iterator(out))
                n += entry.path().extension() == ".wav";
            return n;
        };
        // Polls every 5 ms, for at most 2000 rounds (about 10 s), until at least six sounds exist.
        for (int wait = 0; wait < 2000 && count() < 6; ++wait)
            usleep(5000);
        // A negative pid signals the whole process group.
        kill(-pid, signal);
        int status = 0;
        // Reaps the batch so its exit has happened before the folder is inspected.
        waitpid(pid, &status, 0);
        // The pause gives workers in the group time to end before the folder is listed.
        usleep(100000); // the workers end with their group

        size_t sounds = 0;
        for (const auto& entry : fs::directory_iterator(out)) {
            const std::string name = entry.path().filename().string();
            // A name starting with '.' is taken as a temporary, and none may survive either
            // signal.
            EXPECT_NE(name.front(), '.') << "a temporary was left: " << name;
            if (entry.path().extension() == ".wav") {
                ++sounds;
                // Each sound present must be whole: the 44-byte header plus 65536 samples of 2
                // bytes.
                EXPECT_EQ(fs::file_size(entry.path()), 44u + 2u * 65536u) << name;
            } else {
                // Every other file, meaning the recipes, must parse fully as JSON. Parsing with
                // exceptions off returns a discarded value on error, so a cut-off recipe fails the
                // check.
                EXPECT_FALSE(nlohmann::json::parse(ReadWholeFile(entry.path()), nullptr, false).is_discarded()) << name;
            }
        }
        // At least the six sounds seen before the signal, and fewer than all 400, or the stop came
        // too late to test anything.
        EXPECT_GE(sounds, 6u);
        EXPECT_LT(sounds, static_cast<size_t>(total)) << "the batch ended before it was stopped";
    }
}

// A malformed jobs text, its file name (the extension chooses CSV or JSON), and the line the error
// must name.
struct Malformed {
    // Used as the test's name through the instantiation's name generator and through PrintTo.
    const char* name;
    const char* file;
    const char* text;
    // Lines are counted over the whole text, blank and comment lines included.
    int nLine;
};
// gtest prints the parameter by its name instead of dumping its bytes.
void PrintTo(const Malformed& c, std::ostream* os) { *os << c.name; }

class MalformedJobsTest : public BatchTest, public ::testing::WithParamInterface<Malformed> {};

TEST_P(MalformedJobsTest, NamesTheLineAndRunsNothing)
{
    // The file is written under the case's own name so its extension decides how it is parsed.
    const std::string path = In(GetParam().file);
    WriteText(path, GetParam().text);
    const CliRun run = RunCli({"batch", path}, {}, "en_US.UTF-8");
    // Exit 2 marks a jobs file refused before anything runs.
    EXPECT_EQ(run.nStatus, 2) << run.err;
    // rfind from position 0 equal to 0 means "starts with": the message must begin with the file
    // and the line.
    EXPECT_EQ(run.err.rfind(path + ", line " + std::to_string(GetParam().nLine) + ": ", 0), 0u) << run.err;
    // Nothing ran, so no output exists.
    EXPECT_FALSE(fs::exists(In("x.wav")));
    // The default "C" locale gives Russian messages, whose line word is "строка", for the same
    // line.
    const CliRun ru = RunCli({"batch", path});
    EXPECT_EQ(ru.err.rfind(path + ", строка " + std::to_string(GetParam().nLine) + ": ", 0), 0u) << ru.err;
}

// The same text on standard input: CSV or JSON told by its first character, the same line named.
TEST_P(MalformedJobsTest, FromStandardInputNamesTheSameLine)
{
    // The same text goes through a pipe with in/ as the current folder; the source is then called
    // "standard input".
    const CliRun run = RunCliPiped({"batch", "-"}, GetParam().text, dir.File("in"), "en_US.UTF-8");
    EXPECT_EQ(run.nStatus, 2) << run.err;
    EXPECT_EQ(run.err.rfind("standard input, line " + std::to_string(GetParam().nLine) + ": ", 0), 0u) << run.err;
    // A refused batch lists no results on standard output.
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(In("x.wav")));
}

// Examples of line counting: BadSize names its fourth line, after a valid job and a blank line;
// MissingColumn names the header on its second line, after "# jobs"; NoJobs names the header
// itself. In JsonMissingValue the second object sits on the fourth line, after a blank one, and
// lacks file2. The first object there shows that "1" given as a string is accepted.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedJobsTest,
    ::testing::Values(
        Malformed{"BadSize", "j.csv", "file1,file2,n,ampl,phase,output\na.wav,b.wav,64,1,2,x.wav\n\na.wav,b.wav,100,1,2,y.wav\n", 4},
        Malformed{"UnknownColumn", "j.csv", "file1,file2,n,amplitude,output\n", 1},
        Malformed{"MissingColumn", "j.csv", "# jobs\nfile1,file2,ampl,phase,output\n", 2},
        Malformed{"FieldCount", "j.csv", "file1,file2,n,ampl,phase,output\na.wav,b.wav,64,1,2\n", 2},
        Malformed{"UnclosedQuote", "j.csv", "file1,file2,n,ampl,phase,output\n\"a.wav,b.wav,64,1,2,x.wav\n", 2},
        Malformed{"BadSource", "j.csv", "file1,file2,n,ampl,phase,output\na.wav,b.wav,64,3,2,x.wav\n", 2},
        Malformed{"SameOutputTwice", "j.csv",
                  "file1,file2,n,ampl,phase,output\na.wav,b.wav,64,1,2,x.wav\na.wav,b.wav,64,2,1,x.wav\n", 3},
        Malformed{"SidecarOfAnotherTable", "j.csv",
                  "kind,file1,n,output\nspectrum,a.wav,64,s.csv\nspectrum,b.wav,64,s.csv.json\n", 3},
        Malformed{"NoJobs", "j.csv", "file1,file2,n,ampl,phase,output\n", 1},
        Malformed{"JsonSyntax", "j.json", "[\n {\"file1\": \"a.wav\",\n  \"n\": 64,,\n }\n]\n", 3},
        Malformed{"StftWindow", "j.csv", "kind,file1,file2,window,output\nstft,a.wav,b.wav,hann,x.wav\n"
                                         "stft,a.wav,b.wav,triangle,y.wav\n", 3},
        Malformed{"StftSwapOfOneSound", "j.csv", "kind,file1,output\nstft,a.wav,x.wav\n", 2},
        Malformed{"StftSeed", "j.csv", "kind,file1,mode,seed,output\n\nstft,a.wav,identity,-1,x.wav\n", 3},
        Malformed{"StftLengthInMilliseconds", "j.csv", "kind,file1,file2,length,output\nstft,a.wav,b.wav,0ms,x.wav\n", 2},
        Malformed{"StftJsonHop", "j.json",
                  "[\n  {\"kind\": \"stft\", \"file1\": \"a.wav\", \"file2\": \"b.wav\", \"output\": \"x.wav\"},\n"
                  "  {\"kind\": \"stft\", \"file1\": \"a.wav\", \"file2\": \"b.wav\", \"hop\": 0,\n"
                  "   \"output\": \"y.wav\"}\n]\n",
                  3},
        Malformed{"JsonMissingValue", "j.json",
                  "{\"jobs\": [\n  {\"file1\": \"a.wav\", \"file2\": \"b.wav\", \"n\": 64, \"ampl\": \"1\", "
                  "\"phase\": \"2\", \"output\": \"x.wav\"},\n\n  {\"file1\": \"a.wav\", \"n\": 64, \"ampl\": 1, "
                  "\"phase\": 2, \"output\": \"y.wav\"}\n]}\n",
                  4}),
    [](const auto& info) { return std::string(info.param.name); });

// A synth job is built by one rule from the command line and from a jobs file: the same bad value
// gets the same message from both, in both languages.
TEST_F(BatchTest, TheCommandAndAJobsFileRefuseABadValueWithOneMessage)
{
    // A column of the jobs file and the bad value written into it; the other columns keep valid
    // values.
    struct Case {
        const char* column;
        const char* value;
    };
    for (const Case& c : {Case{"n", "100"}, Case{"ampl", "3"}, Case{"phase", "flat"}, Case{"k", "1e40"}, Case{"k", "1.5x"},
                         Case{"k", "100000"} /* finite but past the phase limit at N = 64 */}) {
        // A valid row, in which exactly one value is then replaced.
        std::map<std::string, std::string> row = {{"n", "64"}, {"ampl", "1"}, {"phase", "2"}, {"k", "0"}};
        row[c.column] = c.value;
        // The jobs file and the synth command line are built from the same row, so both see the
        // same bad value.
        WriteText(In("j.csv"), "file1,file2,n,ampl,phase,k,output\na.wav,b.wav," + row["n"] + "," + row["ampl"] + "," +
                                   row["phase"] + "," + row["k"] + ",x.wav\n");
        for (const char* locale : {"C", "en_US.UTF-8"}) {
            const CliRun batch = RunCli({"batch", In("j.csv")}, {}, locale);
            const CliRun synth = RunCli({"synth", In("a.wav"), In("b.wav"), "--n", row["n"], "--ampl", row["ampl"],
                                         "--phase", row["phase"], "--k", row["k"], "-o", In("x.wav")},
                                        {}, locale);
            ASSERT_EQ(batch.nStatus, 2) << batch.err;
            ASSERT_EQ(synth.nStatus, 2) << synth.err;
            // In the "C" locale the messages are Russian, so the line word changes with the
            // locale.
            const std::string lineHead = In("j.csv") + (std::string(locale) == "C" ? ", строка 2: " : ", line 2: ");
            ASSERT_EQ(batch.err.rfind(lineHead, 0), 0u) << batch.err;
            // The message after the file-and-line head, without its trailing newline, must mention
            // the bad value.
            const std::string message = batch.err.substr(lineHead.size(), batch.err.size() - lineHead.size() - 1);
            EXPECT_NE(message.find(c.value), std::string::npos) << message;
            // The single command must print that same message wrapped as a usage error in the same
            // language, so both paths share one rule and one message.
            EXPECT_EQ(synth.err.rfind(Text(Msg::UsageError, std::string(locale) == "C" ? Language::Russian : Language::English,
                                           {message}),
                                      0),
                      0u)
                << synth.err << " / " << message;
        }
    }
    // No case got far enough to write the output.
    EXPECT_FALSE(fs::exists(In("x.wav")));
}

// Outputs of a JSON jobs file with no --out-dir land beside the jobs file, in in/.
TEST_F(BatchTest, JsonJobsRunLikeCsvJobs)
{
    WriteText(In("jobs.json"), R"([
  {"file1": "a.wav", "pos1": 0, "file2": "b.wav", "pos2": 100, "n": 256, "ampl": 1, "phase": 2, "output": "one.wav"},
  {"kind": "spectrum", "file1": "b.wav", "n": 64, "output": "b.json"}
])");
    // No cwd is given; the names in the file still resolve from in/, where the file lives.
    const CliRun run = RunCli({"batch", In("jobs.json"), "-j", "2"});
    ASSERT_EQ(run.nStatus, 0) << run.err;
    EXPECT_EQ(ReadWholeFile(In("one.wav")), ExpectedSynthBytes(In("a.wav"), 0, In("b.wav"), 100, 256, 1, 2, 0.0f, 0));
    // The spectrum output is JSON because of the .json extension, and it records n.
    EXPECT_EQ(nlohmann::json::parse(ReadWholeFile(In("b.json")))["n"], 64);
}

// Short-time syntheses run in a batch beside window syntheses, each writing the very sound and
// recipe the single command writes for the same values (one of them clips and says so), from CSV
// and from JSON alike; their recipes replay.
TEST_F(BatchTest, StftJobsWriteWhatTheStftCommandWrites)
{
    // Full-scale noise: with zero phase every frame's energy gathers at its start and clips.
    std::vector<int16_t> loud(5000);
    // A linear congruential step whose top bit picks +30000 or -30000 gives repeatable full-scale
    // noise.
    uint32_t state = 12345;
    for (int16_t& v : loud) {
        state = state * 1664525u + 1013904223u;
        v = static_cast<int16_t>(state >> 31 ? 30000 : -30000);
    }
    WriteWholeFile(In("loud.wav"), Pcm16File(loud, 1, 16000));
    // Empty fields leave a setting at its default, so synth and stft rows can share one header.
    WriteText(In("jobs.csv"),
              "kind,file1,pos1,file2,pos2,n,ampl,phase,output,mode,window,length,hop,pad,seed,snr,scale\n"
              "synth,a.wav,0,b.wav,100,256,1,2,one.wav,,,,,,,,\n"
              "stft,a.wav,,b.wav,,,,,swap.wav,,kaiser:6,20ms,1/8,2,,,rms\n"
              "stft,b.wav,,,,,,,random.wav,magnitude-random-phase,hamming,300,100,,7,15,\n"
              "synth,b.wav,40,a.wav,0,1024,2,1,two.wav,,,,,,,,\n"
              "stft,loud.wav,,,,,,,clipped.wav,magnitude-zero-phase,rect,64,,,,,none\n");
    // The JSON form of the two middle stft jobs, with numbers given as numbers or as strings.
    WriteText(In("jobs.json"), R"([
  {"kind": "stft", "file1": "a.wav", "file2": "b.wav", "window": "kaiser:6", "length": "20ms", "hop": "1/8",
   "pad": 2, "scale": "rms", "output": "swap.wav"},
  {"kind": "stft", "file1": "b.wav", "mode": "magnitude-random-phase", "window": "hamming", "length": 300,
   "hop": 100, "seed": 7, "snr": 15, "output": "random.wav"}
])");
    // The English locale lets the clipping warning be matched below.
    const CliRun csv = RunCli({"batch", In("jobs.csv"), "-j", "2", "--out-dir", dir.File("csv")}, {}, "en_US.UTF-8");
    ASSERT_EQ(csv.nStatus, 0) << csv.err;
    // Finds the result line for the clipped job by its file name.
    const size_t clippedLine = csv.err.find("clipped.wav ");
    ASSERT_NE(clippedLine, std::string::npos) << csv.err;
    // The warning must sit on that same line, before its newline, not on a separate line.
    EXPECT_LT(csv.err.find("beyond the 16-bit range", clippedLine), csv.err.find('\n', clippedLine))
        << "a clipped job says so on its line: " << csv.err;
    // The JSON jobs are run into their own folder for comparison with the single commands.
    ASSERT_EQ(RunCli({"batch", In("jobs.json"), "-j", "2", "--out-dir", dir.File("json")}).nStatus, 0);

    struct Single {
        const char* name;
        std::vector<std::string> args;
    };
    // The equivalent single commands. "file@pos" gives a window position on the command line, and
    // relative names resolve from the test folder passed as cwd.
    const Single singles[] = {
        {"one", {"synth", "in/a.wav@0", "in/b.wav@100", "--n", "256", "--ampl", "1", "--phase", "2"}},
        {"swap", {"stft", "in/a.wav", "in/b.wav", "--window", "kaiser:6", "--length", "20ms", "--hop", "1/8", "--pad",
                  "2", "--scale", "rms"}},
        {"random", {"stft", "in/b.wav", "--mode", "magnitude-random-phase", "--window", "hamming", "--length", "300",
                    "--hop", "100", "--seed", "7", "--snr", "15"}},
        {"two", {"synth", "in/b.wav@40", "in/a.wav@0", "--n", "1024", "--ampl", "2", "--phase", "1"}},
        {"clipped", {"stft", "in/loud.wav", "--mode", "magnitude-zero-phase", "--window", "rect", "--length", "64",
                     "--scale", "none"}},
    };
    fs::create_directories(dir.File("single"));
    for (const Single& single : singles) {
        std::vector<std::string> args = single.args;
        const std::string name = single.name;
        // Each single command also writes its sound and recipe under single/, named after the
        // case.
        for (const std::string& extra : {std::string("-o"), "single/" + name + ".wav", std::string("--recipe"),
                                         "single/" + name + ".recipe.json"})
            args.push_back(extra);
        // Run from the test folder, so "in/…" and "single/…" resolve there.
        const CliRun run = RunCli(args, dir.Path().string());
        ASSERT_EQ(run.nStatus, 0) << name << ": " << run.err;
        for (const std::string& file : {name + ".wav", name + ".recipe.json"}) {
            const Bytes expected = ReadWholeFile(dir.File("single/" + file));
            // Guards against comparing two empty or header-only files.
            ASSERT_GT(expected.size(), 44u) << file;
            EXPECT_EQ(ReadWholeFile(dir.File("csv/" + file)), expected) << file;
            // Only swap and random appear in the JSON jobs file.
            if (name == "swap" || name == "random") {
                EXPECT_EQ(ReadWholeFile(dir.File("json/" + file)), expected) << file;
            }
        }
    }
    // The recipe of the clipped job records a positive clipped count.
    EXPECT_GT(nlohmann::json::parse(ReadWholeFile(dir.File("csv/clipped.recipe.json")))["clipped"].get<int>(), 0);
    // The recipe of an stft job replays like that of a synth job.
    const CliRun replay = RunCli({"replay", dir.File("csv/swap.recipe.json")});
    EXPECT_EQ(replay.nStatus, 0) << replay.err;
}

// An stft job's outputs are checked and placed as a synth job's: its output that is its input is
// refused (--force or not), a missing subfolder is made, a .flac output is FLAC, and "-" is no name
// for a job's output (its result line would read as standard input to sha256sum -c).
TEST_F(BatchTest, StftJobsAreWrittenAsSynthJobsAre)
{
    // Short-time jobs with only a length and a mode, so all three cases share a valid row and
    // differ only in output.
    const std::string header = "kind,file1,length,mode,output\n";
    const std::string row = "stft,a.wav,256,magnitude-zero-phase,";
    const Bytes input = ReadWholeFile(In("a.wav"));

    // The output is the job's own input.
    WriteText(In("same.csv"), header + row + "a.wav\n");
    // Even --force does not allow it. The refusal is a failed job (exit 1), not a malformed file,
    // and the input's bytes stay as they were.
    const CliRun same = RunCli({"batch", In("same.csv"), "--force"}, {}, "en_US.UTF-8");
    EXPECT_EQ(same.nStatus, 1) << same.err;
    EXPECT_NE(same.err.find(Text(Msg::OutputIsInput, Language::English, {In("a.wav"), In("a.wav")})), std::string::npos)
        << same.err;
    EXPECT_EQ(ReadWholeFile(In("a.wav")), input);

    // A missing nested subfolder must be created. The ".flac" extension must produce FLAC, whose
    // first four bytes are "fLaC".
    WriteText(In("made.csv"), header + row + "sub/deeper/x.wav\n" + row + "y.flac\n");
    const CliRun made = RunCli({"batch", In("made.csv")}, {}, "en_US.UTF-8");
    EXPECT_EQ(made.nStatus, 0) << made.err;
    // The short-time output of a.wav has the same size as a.wav itself.
    EXPECT_EQ(ReadWholeFile(In("sub/deeper/x.wav")).size(), input.size());
    const Bytes flac = ReadWholeFile(In("y.flac"));
    ASSERT_GE(flac.size(), 4u);
    EXPECT_EQ(std::string(flac.begin(), flac.begin() + 4), "fLaC");
    // The recipe takes the output's name with its extension replaced, here y.recipe.json beside
    // y.flac.
    EXPECT_EQ(RunCli({"replay", In("y.recipe.json")}).nStatus, 0);

    // "-" as a job's output is refused while reading (exit 2), and no file named "-" is made.
    WriteText(In("dash.csv"), header + row + "-\n");
    // The jobs file is named relative to in/, which is the cwd given here.
    const CliRun dash = RunCli({"batch", "dash.csv"}, dir.File("in"), "en_US.UTF-8");
    EXPECT_EQ(dash.nStatus, 2) << dash.err;
    EXPECT_NE(dash.err.find(Text(Msg::JobsStandardOutput, Language::English)), std::string::npos) << dash.err;
    EXPECT_FALSE(fs::exists(In("-")));
}

// A JSON jobs file that is one object is one job, and its whole numbers are taken as written: a
// seed of 2^64 - 1 is the largest seed (as on the command line), not -1.
TEST_F(BatchTest, ASingleJsonObjectIsOneJobWithItsSeedAsWritten)
{
    // The seed is 2^64 - 1 written as a JSON number; it must be read as an unsigned 64-bit value.
    WriteText(In("one.json"), R"({"kind": "stft", "file1": "b.wav", "mode": "magnitude-random-phase",
  "length": 300, "seed": 18446744073709551615, "output": "random.wav"})");
    const CliRun batch = RunCli({"batch", In("one.json")}, {}, "en_US.UTF-8");
    ASSERT_EQ(batch.nStatus, 0) << batch.err;
    const CliRun single = RunCli({"stft", "in/b.wav", "--mode", "magnitude-random-phase", "--length", "300", "--seed",
                                  "18446744073709551615", "-o", "single.wav"},
                                 dir.Path().string());
    ASSERT_EQ(single.nStatus, 0) << single.err;
    // Same seed, same random phase: the batch's sound must equal the single command's byte for
    // byte.
    EXPECT_EQ(ReadWholeFile(In("random.wav")), ReadWholeFile(dir.File("single.wav")));
}

// The stft command and an stft job refuse a bad word with one message, in both languages.
TEST_F(BatchTest, TheStftCommandAndAJobsFileRefuseABadWordWithOneMessage)
{
    // A column of the stft job, and the bad word written into it.
    struct Case {
        const char* column;
        const char* value;
    };
    const Case cases[] = {{"mode", "sideways"}, {"window", "hann:3"}, {"length", "12q"}, {"length", "8"},
                          {"hop", "1/3"},       {"hop", "2000"},       {"pad", "3"},      {"snr", "nan"},
                          {"scale", "loud"},    {"mode", "identity"}};
    for (const Case& c : cases) {
        // A length in samples, so that the job's words are checked whole before any sound is read.
        std::map<std::string, std::string> words = {{"length", "512"}};
        words[c.column] = c.value;
        std::string header = "kind,file1,file2,output", row = "stft,a.wav,b.wav,x.wav";
        std::vector<std::string> args = {"stft", "a.wav", "b.wav", "-o", "x.wav"};
        // The map iterates in column-name order, so the header, the row and the option list all
        // follow one order.
        for (const auto& [column, value] : words) {
            header += "," + column;
            row += "," + value;
            args.push_back("--" + column);
            args.push_back(value);
        }
        // The job and the command get the same words, so the refusal can be compared in full.
        WriteText(In("j.csv"), header + "\n" + row + "\n");
        for (const char* locale : {"C", "en_US.UTF-8"}) {
            const CliRun batch = RunCli({"batch", In("j.csv")}, {}, locale);
            // Run from in/, so the command's relative a.wav and b.wav are the same files the job
            // uses.
            const CliRun stft = RunCli(args, dir.File("in"), locale);
            ASSERT_EQ(batch.nStatus, 2) << batch.err;
            ASSERT_EQ(stft.nStatus, 2) << stft.err;
            const std::string lineHead = In("j.csv") + (std::string(locale) == "C" ? ", строка 2: " : ", line 2: ");
            ASSERT_EQ(batch.err.rfind(lineHead, 0), 0u) << batch.err;
            // Everything after the file-and-line head must be exactly what the stft command
            // prints.
            EXPECT_EQ(batch.err.substr(lineHead.size()), stft.err) << c.column << " " << c.value;
        }
    }
    // No refusal wrote anything.
    EXPECT_FALSE(fs::exists(In("x.wav")));
}

// On a pseudo-terminal progress is one bar: a carriage return and an erase-to-end-of-line precede
// each redraw. The final bar shows 30 '#' marks, 6/6 and "(2 !)" for the two failures, and
// failures are still printed, but no line per finished job.
TEST_F(BatchTest, OnATerminalTheProgressIsOneBarRedrawnInPlace)
{
    WriteText(In("jobs.csv"), kJobs);
    const auto [screen, status] = RunCliOnTerminal({"batch", In("jobs.csv"), "-j", "2"});
    EXPECT_EQ(status, 1);
    EXPECT_NE(screen.find("\r\033[K[##############################] 6/6 (2 !)"), std::string::npos) << screen;
    EXPECT_NE(screen.find("failed: Synthesis rejected"), std::string::npos) << screen;
    EXPECT_EQ(screen.find(") done: "), std::string::npos) << "no line per finished job on a terminal";
    EXPECT_NE(screen.find("Jobs: 6, done: 4, failed: 2."), std::string::npos) << screen;
}

// batch - reads the jobs from standard input, CSV or JSON told by content (a byte order mark and
// blank lines before it allowed): inputs from the current folder, outputs into --out-dir, else the
// current folder; each job writes what its single command writes, a numpy table included.
struct StdinJobs {
    // The case's name, as used for the test name and by PrintTo.
    const char* name;
    // The jobs text sent on standard input.
    std::string text;
    // Options added after "batch - -j 2".
    std::vector<std::string> options;
    std::string folder; // where the outputs go, from the current folder
};
// gtest prints the parameter by its name.
void PrintTo(const StdinJobs& c, std::ostream* os) { *os << c.name; }

// The UTF-8 byte order mark, which must be skipped before the CSV or JSON is recognised.
const std::string kBom = "\xEF\xBB\xBF";
// The extension chooses the table format whatever its case (t.NPZ gives npz). An empty
// absolute_phase is off, and "TRUE" turns it on.
const std::string kStdinCsv = "kind,file1,pos1,file2,pos2,n,ampl,phase,output,absolute_phase\n"
                              "synth,a.wav,0,b.wav,100,256,1,2,one.wav,\n"
                              "spectrum,a.wav,40,,,64,,,t.NPZ,\n"
                              "spectrum,a.wav,40,,,64,,,abs.npy,TRUE\n";
// The same jobs in JSON; pos1 is left out of the first job and defaults to 0, as the expected
// bytes below assume.
const std::string kStdinJson =
    "[{\"file1\": \"a.wav\", \"file2\": \"b.wav\", \"pos2\": 100, \"n\": 256, \"ampl\": 1, \"phase\": 2,"
    " \"output\": \"one.wav\"},\n"
    " {\"kind\": \"spectrum\", \"file1\": \"a.wav\", \"pos1\": 40, \"n\": 64, \"output\": \"t.NPZ\"},\n"
    " {\"kind\": \"spectrum\", \"file1\": \"a.wav\", \"pos1\": 40, \"n\": 64, \"output\": \"abs.npy\","
    " \"absolute_phase\": true}]\n";

// Parameterised over the four forms of standard input listed in the instantiation.
class StdinJobsTest : public BatchTest, public ::testing::WithParamInterface<StdinJobs> {};

TEST_P(StdinJobsTest, RunLikeAJobsFile)
{
    const StdinJobs& c = GetParam();
    const Bytes a = ReadWholeFile(In("a.wav")), b = ReadWholeFile(In("b.wav"));
    std::vector<std::string> args = {"batch", "-", "-j", "2"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // in/ is the current folder, so the inputs resolve there, and so does "res" when --out-dir is
    // given.
    const CliRun run = RunCliPiped(args, c.text, dir.File("in"), "en_US.UTF-8");
    ASSERT_EQ(run.nStatus, 0) << run.err;
    // The folder is "" or "res/", so these paths end in in/ or in/res/.
    const std::string out = In(c.folder);
    const Bytes one = ReadWholeFile(out + "one.wav"), npz = ReadWholeFile(out + "t.NPZ"),
                absolute = ReadWholeFile(out + "abs.npy");
    EXPECT_EQ(one, ExpectedSynthBytes(In("a.wav"), 0, In("b.wav"), 100, 256, 1, 2, 0.0f, 0));
    // Each table must equal the single spectrum command's output in the same format.
    const CliRun table = RunCli({"spectrum", In("a.wav@40"), "--n", "64", "--format", "npz"});
    EXPECT_EQ(std::string(npz.begin(), npz.end()), table.out);
    const CliRun plain = RunCli({"spectrum", In("a.wav@40"), "--n", "64", "--format", "npy"});
    const CliRun measured = RunCli({"spectrum", In("a.wav@40"), "--n", "64", "--format", "npy", "--absolute-phase"});
    EXPECT_EQ(std::string(absolute.begin(), absolute.end()), measured.out);
    // The absolute-phase table must differ from the plain one, or the flag would not have been
    // shown to take effect.
    EXPECT_NE(measured.out, plain.out) << "a window whose sum is negative";
    // The listing order follows the order in which jobs finish, so both sides are sorted before
    // comparing.
    std::vector<std::string> lines;
    std::istringstream listed(run.out);
    for (std::string line; std::getline(listed, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> expected;
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, Bytes>>{
             {"one.wav", one}, {"t.NPZ", npz}, {"abs.npy", absolute}})
        expected.push_back(Sha256OfBytes(bytes.data(), bytes.size()) + "  " + c.folder + name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
    // Reading jobs from standard input leaves the inputs untouched.
    EXPECT_EQ(ReadWholeFile(In("a.wav")), a);
    EXPECT_EQ(ReadWholeFile(In("b.wav")), b);
}

// CSV or JSON is told by the content, after any byte order mark or blank lines, and a JSON object
// holding "jobs" works too.
INSTANTIATE_TEST_SUITE_P(
    Forms, StdinJobsTest,
    ::testing::Values(StdinJobs{"CsvIntoTheCurrentFolder", kStdinCsv, {}, ""},
                      StdinJobs{"CsvWithByteOrderMarkIntoOutDir", kBom + kStdinCsv, {"--out-dir", "res"}, "res/"},
                      StdinJobs{"JsonAfterBlankLines", "\n \t\r\n" + kStdinJson, {}, ""},
                      StdinJobs{"JsonObjectWithByteOrderMarkIntoOutDir", kBom + "{\"jobs\": " + kStdinJson + "}",
                                {"--out-dir", "res"}, "res/"}),
    [](const auto& info) { return std::string(info.param.name); });

// Jobs from standard input are checked as a file's are before anything runs: an output that is an
// input (however written), one output named twice.
TEST_F(BatchTest, JobsFromStandardInputAreCheckedAsAFilesAre)
{
    const Bytes a = ReadWholeFile(In("a.wav"));
    // Jobs text on standard input, the exit status it must give, and the whole expected standard
    // error.
    struct Case {
        std::string text;
        int nStatus;
        std::string err;
    };
    // "./a.wav" is a.wav written another way: it is refused as a failed job (exit 1) before
    // anything runs. "./s.npy" repeats "s.npy", and the unknown boolean "maybe" is refused while
    // reading (exit 2), naming the line of standard input.
    const Case cases[] = {
        {"kind,file1,n,output\nspectrum,a.wav,64,./a.wav\n", 1,
         "./a.wav is the input file a.wav: writing it would destroy the input; choose another name.\n"},
        {"[{\"kind\": \"spectrum\", \"file1\": \"b.wav\", \"n\": 64, \"output\": \"s.npy\"},\n"
         " {\"kind\": \"spectrum\", \"file1\": \"a.wav\", \"n\": 64, \"output\": \"./s.npy\"}]",
         2, "standard input, line 2: the job on line 1 already writes ./s.npy\n"},
        {"kind,file1,n,output,absolute_phase\nspectrum,a.wav,64,s.npy,maybe\n", 2,
         "standard input, line 2: bad value \"maybe\" for \"absolute_phase\"\n"},
    };
    for (const Case& c : cases) {
        // --force is given to show it allows neither refusal.
        const CliRun run = RunCliPiped({"batch", "-", "--force"}, c.text, dir.File("in"), "en_US.UTF-8");
        EXPECT_EQ(run.nStatus, c.nStatus) << c.err;
        EXPECT_EQ(run.err, c.err);
        // Nothing ran, so nothing is listed.
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(ReadWholeFile(In("a.wav")), a);
    // in/ holds only the three original sounds, so none of the three cases wrote anything.
    EXPECT_EQ(FolderEntries(dir.File("in")), (std::vector<std::string>{"a.wav", "b.wav", "c.wav"}))
        << "nothing written";
}

} // namespace
