/*
 * Hashes input files and remembers each size and digest by path. A call stats the file first and
 * returns the stored digest when every compared stat field still matches. Otherwise it hashes the
 * file, stats it again, and stores the result only under the conditions checked below.
 */
#include "cli/input_digests.h"

#include <ctime>

#include "core/sha256.h"

namespace {

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           SameTime(a.st_mtim, b.st_mtim) && SameTime(a.st_ctim, b.st_ctim);
}

std::chrono::nanoseconds SinceEpoch(const timespec& t)
{
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

} // namespace

std::optional<InputDigest> InputDigests::Of(const std::string& path)
{
    struct stat before {};
    if (stat(path.c_str(), &before) != 0)
        return std::nullopt;
    if (const auto found = entries.find(path);
        found != entries.end() && SameFile(found->second.identity, before))
        return found->second.digest;

    timespec started{};
    clock_gettime(CLOCK_REALTIME, &started);
    ++nReads;
    const auto sha256 = Sha256OfFile(path);
    struct stat after {};
    if (!sha256 || stat(path.c_str(), &after) != 0)
        return std::nullopt;
    const InputDigest digest{static_cast<uint64_t>(after.st_size), *sha256};
    // Remembered only when nothing can have changed the file unseen while it was read.
    const bool settled = SinceEpoch(after.st_mtim) + settle <= SinceEpoch(started) &&
                         SinceEpoch(after.st_ctim) + settle <= SinceEpoch(started);
    // With settle at 2 s and a read that starts at 100 s, a file last changed at 97.5 s is stored,
    // but one changed at 98.5 s is not. The erase drops any older entry, so the next call hashes
    // the file again instead of trusting it.
    if (SameFile(before, after) && settled)
        entries[path] = Entry{after, digest};
    else
        entries.erase(path);
    return digest;
}
