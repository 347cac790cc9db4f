// trevask-cli: the command line, its sub-commands and their exit statuses (0 success, 1 a file or
// job failed, 2 a usage error). Messages go to standard error, results to standard output or files.
#pragma once

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

int RunCli(int argc, char** argv);
