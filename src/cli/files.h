// Files as trevask-cli writes them, all through the writer's temporary-and-placement path
// (sound/synth_writer.h): never half-written at their final path, and an existing file replaced
// only when asked to; and the paths of the files a job names.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <system_error>
#include <utility>

#include "core/file_reasons.h"
#include "sound/synth_writer.h"

enum class PlaceResult { Placed, Exists, Failed };

// Writes content as the file at path the way the synthesised files are written: a temporary
// beside it (unnamed where the file system allows), flushed, then moved in place; with bForce over
// an existing file (through a link: the file it points to), without only where nothing stands. The
// folder is not flushed (see FlushFolder in sound/synth_writer.h).
PlaceResult WriteFileAtomically(const std::string& path, const std::string& content, bool bForce);

bool FileExists(const std::string& path);

// The format of a synthesised sound file at path: FLAC when its name ends in ".flac" (any case),
// else WAV.
SoundFormat SoundFormatOf(const std::string& path);
// Its size in bytes; 0 when it cannot be read.
uint64_t FileSize(const std::string& path);

// The files a command reads, to refuse an output that is one of them (writing it would destroy the
// input). A file is known by its device and inode when it exists (links followed), and by its
// resolved path (absolute, links in the existing part followed, "." and ".." removed) in any case.
class FileIdentities {
public:
    void Add(const std::string& path);
    // The path given to Add of the file that path is, or "" when it is none of them.
    std::string Find(const std::string& path) const;

private:
    std::map<std::pair<uint64_t, uint64_t>, std::string> byInode;
    std::map<std::string, std::string> byPath;
};
// The message for an output that is the same file as an input ("" when output is empty or none).
std::string SameFileRefusal(const FileIdentities& inputs, const std::string& output);
// The refusal of a replay's output that is its recipe or one of its inputs ("" for none, or no output).
std::string ReplayOutputRefusal(const std::string& output, std::initializer_list<std::string> inputs);
// True when a new file can be placed at path: its folder (a link's target's folder) exists, is a
// folder, and may be written, and what stands at path (if anything) is a regular file. Checked for the second of two files that go together (a sound and
// its recipe) before the first is made.
bool FolderAccepts(const std::string& path);
// Removes the file a command has just placed at path (through a link: the file it points to), when
// the file that should go with it could not be placed.
void RemovePlaced(const std::string& path);
// Why the sound file at path could not be read, as far as the system and its first bytes tell (the
// system's reason, a folder, not a regular file, empty, not RIFF/WAVE and not read by libsndfile
// either, naming its first four bytes); "" when none of these. Asked once the reader has refused it.
std::string ReadFaultReason(const std::string& path);
// Why the text file (a recipe, a jobs file) at path cannot be read, as far as the system tells
// (missing, a folder, permission); "" when none of these. A pipe is read as a file is.
std::string TextReadFaultReason(const std::string& path);
// Why the folder at path could not be made, given the error create_directories reported.
std::string FolderFaultReason(const std::string& path, const std::error_code& error);
// text, and when reason is not empty a line "path: reason" after it.
std::string WithReason(const std::string& text, const std::string& path, const std::string& reason);

// The messages of the commands' file failures, each naming the file and the reason:
// a sound file the reader refused (readerText: the reader's own notices, "" for none);
std::string ReadFailure(const std::string& path, const std::string& readerText);
// an output not placed (Exists: "already exists; add --force"), with the failed write's error
// number when known;
std::string PlaceFailure(PlaceResult result, const std::string& path, int writeError = 0);
// a folder that could not be made.
std::string FolderFailure(const std::string& folder, const std::error_code& error);
// Makes the folder at path with its parents when it is missing; false with the message in error.
bool MakeFolder(const std::string& path, std::string& error);

// path made absolute with links in its existing part followed and "." and ".." removed.
std::string ResolvedPath(const std::string& path);

// path as seen from folder: unchanged when absolute, else folder/path ("" or "." folder: unchanged).
std::string ResolveFrom(const std::string& folder, const std::string& path);
// path written relative to folder when both are on one tree, else absolute.
std::string RelativeTo(const std::string& folder, const std::string& path);
