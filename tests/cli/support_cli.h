// Running trevask-cli as a separate process, and fixtures for it.
#pragma once

#include <string>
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
