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

// The most a recipe or a jobs file (from a file, a pipe or standard input) may hold: far beyond
// any real one, and a bound on what /dev/zero or a runaway pipe can make the program hold.
inline constexpr size_t kMaxUserTextBytes = size_t{16} << 20; // 16 MiB

// All that can be read from the open file descriptor fd into text, at most maxBytes: 0 when it was
// read to its end, else the system's error number, or EFBIG when it holds more than maxBytes.
int ReadAllFrom(int fd, size_t maxBytes, std::string& text);

// The text of the recipe or jobs file at path (a regular file or a pipe), at most kMaxUserTextBytes:
// "" when read, else the reason it was not (the system's, a folder, not a regular file or pipe,
// too large), in the program's language. A named pipe that no program writes to reads as empty
// instead of waiting for one.
std::string ReadUserText(const std::string& path, std::string& text);
// The same for standard input.
std::string ReadUserStandardInput(std::string& text);
