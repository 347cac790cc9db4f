// Why a file could not be made, as far as the system tells, in the program's language: one home for
// the reasons the dialog and trevask-cli add to their messages about files they could not write.
#pragma once

#include <string>

// Why a new file could not be made at path, as far as the system tells (a folder at its name, a
// folder missing or not a folder, permission, not a regular file, no space left); "" when none.
// writeError is the system's error number of the write that failed (LastSynthWriteError()), the
// reason when the path itself shows none (a full disk, a file size limit); 0 when unknown.
std::string WriteFaultReason(const std::string& path, int writeError = 0);
// The reason a system error number (errno) gives, in the program's language (the C library's own
// text for the rare ones without a translation).
std::string SystemReason(int error);
// The folder of a file path ("." when it has none).
std::string FolderOfPath(const std::string& path);
// The folder that really holds the existing file at path, links followed (else FolderOfPath).
std::string FolderHolding(const std::string& path);
