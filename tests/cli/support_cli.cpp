#include "support_cli.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/mixing.h"
#include "sound/analysed_wave.h"

std::string CliPath() { return TREVASK_CLI; }

namespace {

// Runs the program at path with standard input from inPath and standard output to outFd (both in
// the child), standard error to errPath; returns the child's id.
pid_t StartProgram(const std::string& path, const std::vector<std::string>& args, const std::string& cwd,
                   const std::string& locale, const std::string& inPath, int outFd, const std::string& errPath)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = open(inPath.c_str(), O_RDONLY);
        dup2(in, 0);
        dup2(outFd, 1);
        dup2(err, 2);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(126);
        setenv("LC_ALL", locale.c_str(), 1);
        unsetenv("LANGUAGE");
        unsetenv("LC_MESSAGES");
        unsetenv("LANG");
        std::vector<char*> argv;
        std::string program = path;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

} // namespace

CliRun RunCli(const std::vector<std::string>& args, const std::string& cwd, const std::string& locale)
{
    return RunProgram(CliPath(), args, cwd, locale);
}

CliRun RunProgram(const std::string& path, const std::vector<std::string>& args, const std::string& cwd,
                  const std::string& locale)
{
    TempDir capture;
    const std::string outPath = capture.File("out"), errPath = capture.File("err");
    const int outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t pid = StartProgram(path, args, cwd, locale, "/dev/null", outFd, errPath);
    close(outFd);
    CliRun run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const Bytes out = ReadWholeFile(outPath), err = ReadWholeFile(errPath);
    run.out.assign(out.begin(), out.end());
    run.err.assign(err.begin(), err.end());
    return run;
}

CliRun RunCliPiped(const std::vector<std::string>& args, const std::string& input, const std::string& cwd,
                   const std::string& locale)
{
    TempDir capture;
    const std::string inPath = capture.File("in"), errPath = capture.File("err");
    WriteWholeFile(inPath, Bytes(input.begin(), input.end()));
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    const pid_t pid = StartProgram(CliPath(), args, cwd, locale, inPath, pipeFds[1], errPath);
    close(pipeFds[1]);
    CliRun run;
    char buffer[65536];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            run.out.append(buffer, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const Bytes err = ReadWholeFile(errPath);
    run.err.assign(err.begin(), err.end());
    return run;
}

CXFFT& CliTestEngine()
{
    static CXFFT fft;
    return fft;
}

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
    std::vector<int16_t> samples(kMaxFFTSize, 0);
    MixSpectra(fft, MixSettings{nAmpl, nPhase, k, bInvert}, w1.Spectrum, w2.Spectrum, samples.data());
    Bytes b;
    AppendId(b, "RIFF");
    AppendLE32(b, 36 + 2 * static_cast<uint32_t>(N));
    AppendId(b, "WAVE");
    Append(b, Chunk("fmt ", FmtPayload(1, 1, w1.GetSampleRate(), 2, 16)));
    AppendId(b, "data");
    AppendLE32(b, 2 * static_cast<uint32_t>(N));
    for (int i = 0; i < N; ++i)
        AppendLE16(b, static_cast<uint16_t>(samples[static_cast<size_t>(i)]));
    return b;
}
