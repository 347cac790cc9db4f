// Files as trevask-cli writes them: never half-written at their final path, and an existing file
// replaced only when asked to.
#pragma once

#include <string>

enum class PlaceResult { Placed, Exists, Failed };

// A new, empty, unique file beside path (same folder, hidden name ending in ".part"); its path, or
// "" when it cannot be created. For a file that is checked before it is placed (replay); it has a
// name all the while, so a program killed meanwhile leaves it behind.
std::string TempPathBeside(const std::string& path);

// Moves the complete file at temp to path. With bForce an existing file at path is replaced in one
// step; without, an existing path is left alone (Exists) and temp is removed. temp is removed on
// every outcome but Placed.
PlaceResult PlaceFile(const std::string& temp, const std::string& path, bool bForce);

// Writes content as the file at path the way the synthesised files are written: a temporary
// beside it (unnamed where the file system allows), flushed, then moved in place; with bForce over
// an existing file (through a link: the file it points to), without only where nothing stands. The
// folder is not flushed (see FlushFolder in sound/synth_writer.h).
PlaceResult WriteFileAtomically(const std::string& path, const std::string& content, bool bForce);

bool FileExists(const std::string& path);

// path as seen from folder: unchanged when absolute, else folder/path ("" or "." folder: unchanged).
std::string ResolveFrom(const std::string& folder, const std::string& path);
// The folder of a file path ("." when it has none).
std::string FolderOfPath(const std::string& path);
// The folder that really holds the existing file at path, links followed (else FolderOfPath).
std::string FolderHolding(const std::string& path);
// path written relative to folder when both are on one tree, else absolute.
std::string RelativeTo(const std::string& folder, const std::string& path);
