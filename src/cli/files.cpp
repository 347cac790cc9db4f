#include "cli/files.h"

#include <filesystem>

#include <sys/stat.h>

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
