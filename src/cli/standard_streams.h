// "-" for a file: the data of a command from standard input or to standard output, as other
// command-line tools take it. Whatever else such a command has to say goes to standard error, so
// that the data stream holds the data alone.
#pragma once

#include <optional>
#include <string>

// Whether a file argument names a standard stream: exactly "-".
inline bool IsStandardStream(const std::string& path) { return path == "-"; }

// Writes all of bytes to standard output (file descriptor 1, past any buffered stdio text, which is
// flushed first). False when a write fails; a reader that has gone ends the program through
// SIGPIPE as it ends any filter in a pipe.
bool WriteStandardOutput(const std::string& bytes);

// All of standard input; nothing when it cannot be read.
std::optional<std::string> ReadStandardInput();
