#include "cli/files.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sound/synth_writer.h"

namespace fs = std::filesystem;

std::string TempPathBeside(const std::string& path)
{
    const fs::path p(path);
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    std::string name = (folder / ("." + p.filename().string().substr(0, 64) + ".XXXXXX.part")).string();
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = mkstemps(buffer.data(), 5);
    if (fd < 0)
        return {};
    // mkstemp makes the file private; a result file gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    return std::string(buffer.data());
}

PlaceResult PlaceFile(const std::string& temp, const std::string& path, bool bForce)
{
    if (bForce) {
        if (rename(temp.c_str(), path.c_str()) == 0)
            return PlaceResult::Placed;
        unlink(temp.c_str());
        return PlaceResult::Failed;
    }
    // A hard link never replaces: it fails when the name exists, with no moment in between.
    const int linked = link(temp.c_str(), path.c_str());
    const int error = errno;
    unlink(temp.c_str());
    if (linked == 0)
        return PlaceResult::Placed;
    return error == EEXIST ? PlaceResult::Exists : PlaceResult::Failed;
}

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
