/*
 * Explains a failed file write in the program's language by probing the path and its folder with
 * stat, access and statvfs, falling back on the failed write's errno. It also maps errno values to
 * messages and finds the folder that really holds a path, following a symbolic link at the path
 * itself.
 */
#include "core/file_reasons.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "core/messages.h"

namespace fs = std::filesystem;

std::string WriteFaultReason(const std::string& path, int writeError)
{
    struct stat st {};
    // The causes are tried in order: what already sits at the path, the folder, the folder's
    // permission, the write's own error, then free space. The first one that applies is the reason
    // given.
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return Text(Msg::FaultIsFolder);
        if (!S_ISREG(st.st_mode))
            return Text(Msg::FaultNotRegular);
    }
    const std::string folder = FolderHolding(path);
    if (stat(folder.c_str(), &st) != 0)
        return Text(Msg::FaultFolderMissing, {folder});
    if (!S_ISDIR(st.st_mode))
        return Text(Msg::FaultNotAFolder, {folder});
    // Creating an entry needs both write and search permission on the folder; the errno that
    // access sets becomes the reason.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return SystemReason(errno);
    if (writeError != 0)
        return SystemReason(writeError);
    struct statvfs vfs {};
    // f_bavail counts the blocks free to unprivileged users. Zero is reported as no space even
    // when writeError is 0.
    if (statvfs(folder.c_str(), &vfs) == 0 && vfs.f_bavail == 0)
        return SystemReason(ENOSPC);
    // Empty when nothing explains the failure, so the caller adds no reason.
    return {};
}

std::string SystemReason(int error)
{
    switch (error) {
    case ENOENT: return Text(Msg::SysNoEntry);
    case EACCES:
    case EPERM: return Text(Msg::SysPermission);
    case ENOSPC: return Text(Msg::SysNoSpace);
    case EFBIG: return Text(Msg::SysTooLarge);
    case EROFS: return Text(Msg::SysReadOnly);
    case EDQUOT: return Text(Msg::SysQuota);
    case EIO: return Text(Msg::SysInputOutput);
    case ENOTDIR: return Text(Msg::SysNotAFolder);
    case EISDIR: return Text(Msg::FaultIsFolder);
    case ELOOP: return Text(Msg::SysLoop);
    case ENAMETOOLONG: return Text(Msg::SysNameTooLong);
    // Numbers without a translation get the C library's own strerror text.
    default: return std::strerror(error);
    }
}

std::string FolderOfPath(const std::string& path)
{
    const fs::path p(path);
    // "out.wav" gives "." and "/x" gives "/".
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
    // If canonical fails, for example on a link to nothing, the link's own folder is used.
    return error ? FolderOfPath(path) : real.parent_path().string();
}
