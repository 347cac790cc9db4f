// The writer in a child process: killed at each stage of writing, and refused its writes by the
// operating system itself (a file-size limit). Either way the old file survives unchanged and
// nothing is left beside it.
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sound/synth_writer.h"
#include "support_wav.h"

namespace {

bool HasUnnamedFiles(const std::filesystem::path& folder)
{
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

std::vector<int16_t> LongSamples()
{
    std::vector<int16_t> s(65536);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(i * 31);
    return s;
}

const Bytes kOld(1000, 0x5A);

struct KillCase {
    const char* name;
    bool bAfterBegin; // killed between BeginSynthFile and FinishSynthFile
    SynthStep step;   // otherwise killed right before this step of FinishSynthFile
    int nCall;
};
void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KilledWriter : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledWriter, LeavesTheOldFileAndNothingBesideIt)
{
    const KillCase& c = GetParam();
    TempDir dir;
    if (!HasUnnamedFiles(dir.Path()))
        GTEST_SKIP() << "no unnamed files on this file system: the named temporary would remain";
    const std::string path = dir.File("synth.wav");
    WriteWholeFile(path, kOld);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child writes a long file and stops at the stage, telling the parent, until killed.
        close(ready[0]);
        const auto stop = [&] {
            const char byte = 's';
            if (write(ready[1], &byte, 1) != 1)
                _exit(5);
            for (;;)
                pause();
        };
        SetSynthFaultHookForTesting([&](SynthStep step, int nCall) {
            if (!c.bAfterBegin && step == c.step && nCall == c.nCall)
                stop();
            return false;
        });
        const std::vector<int16_t> samples = LongSamples();
        SynthFilePtr file = BeginSynthFile(path, 44100);
        if (!file)
            _exit(3);
        if (c.bAfterBegin)
            stop();
        FinishSynthFile(std::move(file), samples.data(), 65536);
        _exit(4); // the stage was never reached
    }
    close(ready[1]);
    char byte = 0;
    const ssize_t got = read(ready[0], &byte, 1);
    close(ready[0]);
    // Stopped at the stage: the old file is untouched and no temporary is visible.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"synth.wav"});
    EXPECT_EQ(ReadWholeFile(path), kOld);
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_EQ(got, 1) << "the child ended without reaching the stage, status " << status;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(ReadWholeFile(path), kOld);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"synth.wav"});
}

INSTANTIATE_TEST_SUITE_P(Stages, KilledWriter,
                         ::testing::Values(KillCase{"AfterBegin", true, SynthStep::Write, 0},
                                           KillCase{"BeforeSamples", false, SynthStep::Write, 4},
                                           KillCase{"BeforeDataSize", false, SynthStep::Write, 5},
                                           KillCase{"BeforeRiffSize", false, SynthStep::Write, 6},
                                           KillCase{"BeforeFlush", false, SynthStep::Flush, 0},
                                           KillCase{"BeforeNaming", false, SynthStep::Link, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file-size limit makes the operating system refuse the writes (EFBIG, with SIGXFSZ ignored):
// no hook is involved, the writer sees the real errors of pwrite.
struct LimitCase {
    const char* name;
    rlim_t nLimit;  // bytes a file may reach
    int nExpected;  // the child's exit: 0 written, 1 FinishSynthFile failed, 2 BeginSynthFile failed
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class SizeLimitedWriter : public ::testing::TestWithParam<LimitCase> {};

TEST_P(SizeLimitedWriter, ReportsFailureKeepsTheOldFileAndLeavesNothing)
{
    const LimitCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("synth.wav");
    WriteWholeFile(path, kOld);
    std::vector<int16_t> samples(64);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(1000 - 37 * int(i));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{c.nLimit, c.nLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(9);
        SynthFilePtr file = BeginSynthFile(path, 8000);
        if (!file)
            _exit(2);
        _exit(FinishSynthFile(std::move(file), samples.data(), 64) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), c.nExpected);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"synth.wav"});
    if (c.nExpected != 0) {
        EXPECT_EQ(ReadWholeFile(path), kOld);
        return;
    }
    EXPECT_EQ(ReadWholeFile(path).size(), 172u);
    const SndfileReading r = ReadWithSndfile(path);
    ASSERT_TRUE(r.bOpened) << r.error;
    EXPECT_EQ(r.samples, samples);
}

INSTANTIATE_TEST_SUITE_P(Limits, SizeLimitedWriter,
                         ::testing::Values(LimitCase{"InsideTheHeaders", 20, 2},
                                           LimitCase{"ExactlyTheHeaders", 44, 1},
                                           LimitCase{"InsideTheSamples", 100, 1},
                                           LimitCase{"OneByteShort", 171, 1},
                                           LimitCase{"ExactlyTheFile", 172, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
