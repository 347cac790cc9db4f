/*
 * Provides the file helpers for trevask-cli's commands. Outputs are placed through the sound
 * writer's WriteFileWhole. Input files are kept by device and inode and by resolved path, so an
 * output that would overwrite an input can be refused. After a read, write or folder failure, the
 * *FaultReason functions probe the file system, and WithReason appends the probed reason to a
 * message that names the file.
 */
#include "cli/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "core/messages.h"
#include "sound/flac_encoding.h"
#include "sound/synth_writer.h"

namespace fs = std::filesystem;

PlaceResult WriteFileAtomically(const std::string& path, const std::string& content, bool bForce)
{
    // FolderFlush::ByCaller leaves flushing the folder to the caller. A failure counts as Exists
    // only when not forced and something stands at path; lstat is used, so a dangling link also
    // counts.
    if (WriteFileWhole(path, content.data(), content.size(), SynthFileOptions{FolderFlush::ByCaller, bForce}))
        return PlaceResult::Placed;
    // Without --force the writer places nothing where something stands.
    return !bForce && FileExists(path) ? PlaceResult::Exists : PlaceResult::Failed;
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    // lstat reports the link itself, so a path that is a dangling link still exists here.
    return lstat(path.c_str(), &st) == 0;
}

SoundFormat SoundFormatOf(const std::string& path) { return IsFlacName(path) ? SoundFormat::Flac : SoundFormat::Wav; }

uint64_t FileSize(const std::string& path)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    // A file that cannot be read and an empty file both give 0.
    return error ? 0 : static_cast<uint64_t>(size);
}

std::string ResolvedPath(const std::string& path)
{
    std::error_code error;
    // If making the path absolute or following its links fails, the result is only the lexically
    // normalised absolute path, with no links followed.
    const fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? fs::absolute(path, error).lexically_normal().string() : resolved.string();
}

void FileIdentities::Add(const std::string& path)
{
    struct stat st {};
    // The inode key is added only when stat, which follows links, succeeds. The resolved-path key
    // is always added. emplace keeps the first path given for a duplicate key.
    if (stat(path.c_str(), &st) == 0)
        byInode.emplace(std::make_pair(uint64_t{st.st_dev}, uint64_t{st.st_ino}), path);
    byPath.emplace(ResolvedPath(path), path);
}

std::string FileIdentities::Find(const std::string& path) const
{
    struct stat st {};
    // The device and inode are tried first, so a hard link or a symbolic link to an input is
    // caught. An output that does not exist yet can match only by its resolved path.
    if (stat(path.c_str(), &st) == 0) {
        const auto it = byInode.find({uint64_t{st.st_dev}, uint64_t{st.st_ino}});
        if (it != byInode.end())
            return it->second;
    }
    const auto it = byPath.find(ResolvedPath(path));
    return it == byPath.end() ? std::string() : it->second;
}

std::string SameFileRefusal(const FileIdentities& inputs, const std::string& output)
{
    if (output.empty())
        return {};
    const std::string input = inputs.Find(output);
    return input.empty() ? std::string() : Text(Msg::OutputIsInput, {output, input});
}

std::string ReplayOutputRefusal(const std::string& output, std::initializer_list<std::string> inputs)
{
    FileIdentities identities;
    // Empty input paths are skipped, because they name no file.
    for (const std::string& path : inputs)
        if (!path.empty())
            identities.Add(path);
    return SameFileRefusal(identities, output);
}

namespace {

// Why path cannot be opened for reading (the system's reason, a folder, or, when bRegularOnly, not
// a regular file); empty when it can. st receives its status.
std::string OpenFaultReason(const std::string& path, bool bRegularOnly, struct stat& st)
{
    // The checks run in order: status, then folder, then regular file, then read permission. The
    // first one that fails gives the reason, and errno is taken right after the call that failed.
    if (stat(path.c_str(), &st) != 0)
        return SystemReason(errno);
    if (S_ISDIR(st.st_mode))
        return Text(Msg::FaultIsFolder);
    if (bRegularOnly && !S_ISREG(st.st_mode))
        return Text(Msg::FaultNotRegular);
    if (access(path.c_str(), R_OK) != 0)
        return SystemReason(errno);
    return {};
}

} // namespace

std::string ReadFaultReason(const std::string& path)
{
    struct stat st {};
    if (std::string reason = OpenFaultReason(path, true, st); !reason.empty())
        return reason;
    if (st.st_size == 0)
        return Text(Msg::FaultEmpty);
    char head[12] = {};
    std::ifstream in(path, std::ios::binary);
    in.read(head, sizeof head);
    // Exactly 12 bytes must be read, with "RIFF" at offset 0 and "WAVE" at offset 8, for the fault
    // to be left to the reader's own text.
    if (in.gcount() == sizeof head && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
        return {}; // a RIFF/WAVE file: the reader's own text says what is wrong in it
    std::string begins;
    // At most four bytes are shown, and fewer when the file is shorter. Printable ASCII bytes
    // appear as they are and other bytes as \xNN, so a zero byte becomes "\x00".
    for (std::streamsize i = 0; i < std::min<std::streamsize>(in.gcount(), 4); ++i) {
        const unsigned char c = static_cast<unsigned char>(head[i]);
        if (c >= 0x20 && c < 0x7f) {
            begins += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            begins += escaped;
        }
    }
    return Text(Msg::FaultNotWave, {begins});
}

std::string TextReadFaultReason(const std::string& path)
{
    struct stat st {};
    return OpenFaultReason(path, false, st);
}

std::string FolderFaultReason(const std::string& path, const std::error_code& error)
{
    // The first part of the path that stands but is no folder is what is in the way.
    fs::path part;
    // The path is built up one piece at a time, so for "a/b/c" where "a/b" is a regular file the
    // message names "a/b".
    for (const fs::path& piece : fs::path(path)) {
        part /= piece;
        std::error_code probe;
        if (fs::exists(part, probe) && !fs::is_directory(part, probe))
            return Text(Msg::FaultNotAFolder, {part.string()});
    }
    // When nothing is in the way, the reason comes from create_directories' error, and it is empty
    // when there was none.
    return error ? SystemReason(error.value()) : std::string();
}

std::string WithReason(const std::string& text, const std::string& path, const std::string& reason)
{
    return reason.empty() ? text : text + "\n" + path + ": " + reason;
}

std::string ReadFailure(const std::string& path, const std::string& readerText)
{
    return WithReason(readerText.empty() ? Text(Msg::CannotReadFile, {path}) : readerText, path, ReadFaultReason(path));
}

std::string PlaceFailure(PlaceResult result, const std::string& path, int writeError)
{
    return result == PlaceResult::Exists
               ? Text(Msg::OutputExists, {path})
               : WithReason(Text(Msg::CannotWriteFile, {path}), path, WriteFaultReason(path, writeError));
}

std::string FolderFailure(const std::string& folder, const std::error_code& error)
{
    return WithReason(Text(Msg::CannotCreateFolder, {folder}), folder, FolderFaultReason(folder, error));
}

bool MakeFolder(const std::string& path, std::string& error)
{
    std::error_code made, probe;
    // The checks run in this order. An empty path counts as made. A path that is already a folder,
    // or one that create_directories makes, succeeds. If create_directories returns false, the
    // last test still succeeds when a folder stands there after all.
    if (path.empty() || fs::is_directory(path, probe) || fs::create_directories(path, made) ||
        fs::is_directory(path, probe))
        return true;
    error = FolderFailure(path, made);
    return false;
}

bool FolderAccepts(const std::string& path)
{
    const std::string folder = FolderHolding(path);
    std::error_code error;
    struct stat st {};
    // stat follows a link, so a link to a regular file is accepted.
    const bool bStands = stat(path.c_str(), &st) == 0; // through a link: what it points to
    return fs::is_directory(folder, error) && access(folder.c_str(), W_OK | X_OK) == 0 &&
           (!bStands || S_ISREG(st.st_mode));
}

void RemovePlaced(const std::string& path)
{
    std::error_code error;
    // canonical follows links, so the file a link points to is removed and the link stays. When
    // the path cannot be resolved, nothing is removed.
    const fs::path target = fs::canonical(path, error);
    if (!error)
        fs::remove(target, error);
}

std::string ResolveFrom(const std::string& folder, const std::string& path)
{
    // An absolute path, and any path given with an empty or "." folder, is returned unchanged.
    if (path.empty() || path.front() == '/' || folder.empty() || folder == ".")
        return path;
    return (fs::path(folder) / path).string();
}

std::string RelativeTo(const std::string& folder, const std::string& path)
{
    std::error_code error;
    const fs::path absFolder = fs::absolute(folder, error);
    const fs::path absPath = fs::absolute(path, error);
    if (error)
        return path;
    // An empty result, which comes when no relative path exists between the two, falls back to the
    // absolute path. Folder /a/b and path /a/c/d give "../c/d".
    const fs::path relative = absPath.lexically_normal().lexically_relative(absFolder.lexically_normal());
    return relative.empty() ? absPath.lexically_normal().string() : relative.string();
}
