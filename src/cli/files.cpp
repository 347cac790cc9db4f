#include "cli/files.h"

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "core/messages.h"
#include "sound/flac_encoding.h"
#include "sound/synth_writer.h"

namespace fs = std::filesystem;

PlaceResult WriteFileAtomically(const std::string& path, const std::string& content, bool bForce)
{
    if (WriteFileWhole(path, content.data(), content.size(), SynthFileOptions{FolderFlush::ByCaller, bForce}))
        return PlaceResult::Placed;
    // Without --force the writer places nothing where something stands.
    return !bForce && FileExists(path) ? PlaceResult::Exists : PlaceResult::Failed;
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

SoundFormat SoundFormatOf(const std::string& path) { return IsFlacName(path) ? SoundFormat::Flac : SoundFormat::Wav; }

uint64_t FileSize(const std::string& path)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : static_cast<uint64_t>(size);
}

std::string ResolvedPath(const std::string& path)
{
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? fs::absolute(path, error).lexically_normal().string() : resolved.string();
}

void FileIdentities::Add(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) == 0)
        byInode.emplace(std::make_pair(uint64_t{st.st_dev}, uint64_t{st.st_ino}), path);
    byPath.emplace(ResolvedPath(path), path);
}

std::string FileIdentities::Find(const std::string& path) const
{
    struct stat st {};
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
    for (const std::string& path : inputs)
        if (!path.empty())
            identities.Add(path);
    return SameFileRefusal(identities, output);
}

bool FolderAccepts(const std::string& path)
{
    const std::string folder = FolderHolding(path);
    std::error_code error;
    return fs::is_directory(folder, error) && access(folder.c_str(), W_OK | X_OK) == 0 &&
           !fs::is_directory(path, error);
}

void RemovePlaced(const std::string& path)
{
    std::error_code error;
    const fs::path target = fs::canonical(path, error);
    if (!error)
        fs::remove(target, error);
}

std::string ResolveFrom(const std::string& folder, const std::string& path)
{
    if (path.empty() || path.front() == '/' || folder.empty() || folder == ".")
        return path;
    return (fs::path(folder) / path).string();
}

std::string FolderOfPath(const std::string& path)
{
    const fs::path p(path);
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

std::string FolderHolding(const std::string& path)
{
    // Only a link leads elsewhere (a linked folder on the way is followed when the folder is opened).
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return FolderOfPath(path);
    std::error_code error;
    const fs::path real = fs::canonical(path, error);
    return error ? FolderOfPath(path) : real.parent_path().string();
}

std::string RelativeTo(const std::string& folder, const std::string& path)
{
    std::error_code error;
    const fs::path absFolder = fs::absolute(folder, error);
    const fs::path absPath = fs::absolute(path, error);
    if (error)
        return path;
    const fs::path relative = absPath.lexically_normal().lexically_relative(absFolder.lexically_normal());
    return relative.empty() ? absPath.lexically_normal().string() : relative.string();
}
