// Running trevask-cli as a separate process, and fixtures for it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/xfft.h"
#include "support_wav.h"

struct CliRun {
    int nStatus = -1; // exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// Runs trevask-cli with args in folder cwd (the test's folder when empty), with LC_ALL set to
// locale (LANGUAGE, LC_MESSAGES and LANG removed) so that its language is defined.
CliRun RunCli(const std::vector<std::string>& args, const std::string& cwd = {},
              const std::string& locale = "C");
// The same with input on standard input and standard output a pipe (which cannot seek, as in a
// shell's pipeline), read to its end.
CliRun RunCliPiped(const std::vector<std::string>& args, const std::string& input, const std::string& cwd = {},
                   const std::string& locale = "C");
// Runs the program at path as RunCli runs trevask-cli.
CliRun RunProgram(const std::string& path, const std::vector<std::string>& args, const std::string& cwd = {},
                  const std::string& locale = "C");
// The same with the process's file size limit (RLIMIT_FSIZE) set to maxFileBytes and SIGXFSZ at its
// default action (ending the process), as after "ulimit -f" in a shell: the program must ignore the
// signal itself, so that a write past the limit fails with EFBIG as a full disk fails a write (a
// disk that fills up, for a test that runs as root where mounts and permissions cannot stop it).
CliRun RunCliWithFileLimit(const std::vector<std::string>& args, const std::string& cwd, uint64_t maxFileBytes,
                           const std::string& locale = "en_US.UTF-8");
// The bytes trevask-cli writes to a terminal (a pseudo-terminal: standard output and standard error
// both) until it ends, in an English locale in folder cwd (unchanged when empty), and its exit status.
std::pair<std::string, int> RunCliOnTerminal(const std::vector<std::string>& args, const std::string& cwd = {});
// Every regular file under folder (its subfolders too), by its path relative to folder, with its
// bytes: what a test compares before and after a command to see that nothing changed or was added.
std::map<std::string, Bytes> FilesUnder(const std::filesystem::path& folder);
// The path of the built trevask-cli.
std::string CliPath();

// The test process's one engine.
CXFFT& CliTestEngine();

// A deterministic 16-bit test signal.
std::vector<int16_t> TestSamples(int n, double f, double g, int seed, int channels = 1);

// The bytes of the synthesised file the program writes for these settings, computed in the test
// by analysing both windows and mixing them.
Bytes ExpectedSynthBytes(const std::string& path1, int32_t pos1, const std::string& path2, int32_t pos2,
                         int N, int nAmpl, int nPhase, float k, int bInvert);
