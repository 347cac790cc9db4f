/*
 * Runs the command-line program, or another one, as a child process with a chosen working
 * directory, locale, standard input and optional file size limit, and collects its output, error
 * text and exit status. Run is the shared path: it prepares capture files in a temporary folder,
 * forks, rewires the child's standard streams before execv, and in the parent either drains pipes
 * before waiting or reads the capture files after waiting. RunCliOnTerminal instead gives the
 * child a pseudo-terminal and returns everything it printed as one stream. ExpectedSynthBytes
 * rebuilds a synthesis result with the shared engine and mixing code and wraps it in a WAV header.
 */
#include "support_cli.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/mixing.h"
#include "sound/analysed_wave.h"

std::string CliPath() { return TREVASK_CLI; }

namespace {

// Reads both pipes to their ends, into out and err.
void Drain(int outFd, int errFd, std::string& out, std::string& err)
{
    // Both pipes are polled together: if the parent read one to its end while the child blocked
    // writing to the other, full pipe, both processes would wait forever.
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* into[2] = {&out, &err};
    int open = 2;
    while (open > 0) {
        // A timeout of -1 waits without limit; an interrupted poll is retried, and any other
        // failure ends the loop with whatever has been read so far.
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A finished stream has its descriptor set to -1, which poll skips, and is not read
            // again.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

// How a run's standard streams are set up.
struct RunSetup {
    std::string program;
    const std::string* input = nullptr; // standard input's bytes; null: /dev/null
    bool pipes = false;                 // standard output and error through pipes, else files
    uint64_t maxFileBytes = 0;          // the file size limit; 0: none
};

// Returns an empty CliRun when the pipes cannot be made; otherwise the exit status, or -1 when the
// child did not exit normally.
CliRun Run(const RunSetup& setup, const std::vector<std::string>& args, const std::string& cwd,
           const std::string& locale)
{
    // The temporary folder outlives the child, because the capture files are read only after
    // waitpid.
    TempDir capture;
    // Input is written to a file before forking, so the child reads it from the start and the
    // parent never has to feed a pipe.
    const std::string inPath = setup.input ? capture.File("in") : std::string("/dev/null");
    const std::string outPath = capture.File("out"), errPath = capture.File("err");
    if (setup.input)
        WriteWholeFile(inPath, Bytes(setup.input->begin(), setup.input->end()));
    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    if (setup.pipes && (pipe(outPipe) != 0 || pipe(errPipe) != 0))
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = setup.pipes ? outPipe[1] : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = setup.pipes ? errPipe[1] : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = open(inPath.c_str(), O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (setup.pipes) {
            close(outPipe[0]);
            close(errPipe[0]);
        }
        // Exit codes 126, 125 and 127 mark a failed chdir, setrlimit or execv, apart from statuses
        // the program itself gives.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(126);
        if (setup.maxFileBytes != 0) {
            signal(SIGXFSZ, SIG_DFL); // as a shell leaves it: the program itself must not die of it
            // With the soft and hard limits equal, the program cannot raise its own limit.
            const rlimit limit{setup.maxFileBytes, setup.maxFileBytes};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(125);
        }
        // LC_ALL overrides LANG and every LC_ variable; LANGUAGE is removed as well, since gettext
        // consults it for messages ahead of LC_ALL.
        setenv("LC_ALL", locale.c_str(), 1);
        unsetenv("LANGUAGE");
        unsetenv("LC_MESSAGES");
        unsetenv("LANG");
        // execv takes non-const char pointers, so the program path and the arguments are copied
        // into writable strings that live until the call.
        std::vector<char*> argv;
        std::string program = setup.program;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails.
        _exit(127);
    }
    CliRun run;
    // The parent closes its write ends so that Drain sees the end of each stream once the child
    // exits; draining before waitpid keeps the child from blocking on a full pipe.
    if (setup.pipes) {
        close(outPipe[1]);
        close(errPipe[1]);
        Drain(outPipe[0], errPipe[0], run.out, run.err);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal, for example one that exceeded the file limit, reports -1.
    run.nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!setup.pipes) {
        const Bytes out = ReadWholeFile(outPath), err = ReadWholeFile(errPath);
        run.out.assign(out.begin(), out.end());
        run.err.assign(err.begin(), err.end());
    }
    return run;
}

} // namespace

// Output goes to files, input is /dev/null and there is no file size limit.
CliRun RunCli(const std::vector<std::string>& args, const std::string& cwd, const std::string& locale)
{
    return Run(RunSetup{CliPath()}, args, cwd, locale);
}

CliRun RunProgram(const std::string& path, const std::vector<std::string>& args, const std::string& cwd,
                  const std::string& locale)
{
    return Run(RunSetup{path}, args, cwd, locale);
}

CliRun RunCliPiped(const std::vector<std::string>& args, const std::string& input, const std::string& cwd,
                   const std::string& locale)
{
    return Run(RunSetup{CliPath(), &input, true}, args, cwd, locale);
}

CliRun RunCliWithFileLimit(const std::vector<std::string>& args, const std::string& cwd, uint64_t maxFileBytes,
                           const std::string& locale)
{
    // Output goes through pipes here, since the file size limit applies to files the child writes
    // and not to pipes.
    return Run(RunSetup{CliPath(), nullptr, true, maxFileBytes}, args, cwd, locale);
}

std::pair<std::string, int> RunCliOnTerminal(const std::vector<std::string>& args, const std::string& cwd)
{
    int master = -1;
    // The child's standard input, output and error all become the terminal, so output and error
    // text arrive interleaved in one stream on master.
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        setenv("LC_ALL", "en_US.UTF-8", 1);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(126);
        std::vector<std::string> copies = args;
        std::string program = CliPath();
        std::vector<char*> argv = {program.data()};
        for (std::string& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    std::string bytes;
    char buffer[4096];
    // Reading stops at the first read that returns 0 or fails, which is how the master side
    // reports that the child has closed the terminal.
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    return {bytes, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Keys are paths relative to folder; only regular files are collected, at any depth.
std::map<std::string, Bytes> FilesUnder(const std::filesystem::path& folder)
{
    std::map<std::string, Bytes> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).string()] = ReadWholeFile(entry.path().string());
    return files;
}

// A single engine is shared by every caller; its nSize is whatever the last user set.
CXFFT& CliTestEngine()
{
    static CXFFT fft;
    return fft;
}

// The same arguments always give the same samples. Samples are interleaved, so t is the frame
// index; each channel shifts the cosine by 0.3 radians, and the noise term lies in -128..127, so
// the peak of 9000 + 5000 + 128 = 14128 fits in int16.
std::vector<int16_t> TestSamples(int n, double f, double g, int seed, int channels)
{
    std::vector<int16_t> s(static_cast<size_t>(n) * channels);
    uint32_t x = static_cast<uint32_t>(seed) * 2654435761u + 1;
    for (size_t i = 0; i < s.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        const double t = static_cast<double>(i / channels);
        const double v = 9000 * std::sin(f * t) + 5000 * std::cos(g * t + 0.3 * (i % channels)) +
                         static_cast<double>((x >> 20) & 255) - 128;
        s[i] = static_cast<int16_t>(v);
    }
    return s;
}

// Returns no bytes when either file fails to open. The shared engine's size is set to N before
// both spectra are computed.
Bytes ExpectedSynthBytes(const std::string& path1, int32_t pos1, const std::string& path2, int32_t pos2,
                         int N, int nAmpl, int nPhase, float k, int bInvert)
{
    CXFFT& fft = CliTestEngine();
    fft.nSize = N;
    CAnalysedWave w1(&fft), w2(&fft);
    if (!w1.Open(path1) || !w2.Open(path2))
        return {};
    w1.ComputeSpectrum(pos1);
    w2.ComputeSpectrum(pos2);
    // The buffer holds kMaxFFTSize samples whatever N is, but only the first N are written out.
    std::vector<int16_t> samples(kMaxFFTSize, 0);
    MixSpectra(fft, MixSettings{nAmpl, nPhase, k, bInvert}, w1.Spectrum, w2.Spectrum, samples.data());
    Bytes b;
    AppendId(b, "RIFF");
    // 36 covers "WAVE", the fmt chunk with its header and 16-byte payload, and the data chunk
    // header; the data itself is N samples of 2 bytes each.
    AppendLE32(b, 36 + 2 * static_cast<uint32_t>(N));
    AppendId(b, "WAVE");
    Append(b, Chunk("fmt ", FmtPayload(1, 1, w1.GetSampleRate(), 2, 16)));
    AppendId(b, "data");
    AppendLE32(b, 2 * static_cast<uint32_t>(N));
    for (int i = 0; i < N; ++i)
        AppendLE16(b, static_cast<uint16_t>(samples[static_cast<size_t>(i)]));
    return b;
}
