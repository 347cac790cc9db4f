// The digests of a recipe's inputs are remembered only while a file is certainly unchanged: every
// kind of change is seen, including a rewrite in the same instant as the first reading, and a file
// just written is read again each time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "cli/input_digests.h"
#include "support_wav.h"
#include "core/sha256.h"

namespace {

using namespace std::chrono_literals;

Bytes Filled(size_t n, uint8_t value) { return Bytes(n, value); }

// Writes bytes over the start of path in place and gives the file back its modification time, as
// a tool that preserves times would; the status-change time still moves.
void RewriteKeepingTime(const std::string& path, const Bytes& bytes)
{
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(futimens(fd, times), 0);
    close(fd);
}

std::string DigestOf(const Bytes& bytes) { return Sha256OfBytes(bytes.data(), bytes.size()); }

// digests gives path the size and SHA-256 of bytes.
void ExpectDigest(InputDigests& digests, const std::string& path, const Bytes& bytes)
{
    const auto d = digests.Of(path);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->sha256, DigestOf(bytes));
    EXPECT_EQ(d->nSize, bytes.size());
}

TEST(InputDigests, AFileLeftAloneIsReadOnce)
{
    TempDir dir;
    const std::string path = dir.File("a.wav");
    const Bytes bytes = Filled(300000, 0x31);
    WriteWholeFile(path, bytes);
    std::this_thread::sleep_for(120ms);
    InputDigests digests(50ms);
    for (int i = 0; i < 3; ++i)
        ExpectDigest(digests, path, bytes);
    EXPECT_EQ(digests.Reads(), 1u);
}

// After the first reading the file changes in one of several ways; the next digest is the new
// content's.
TEST(InputDigests, EveryChangeIsSeen)
{
    struct Case {
        const char* name;
        std::function<Bytes(const std::string& path, TempDir& dir)>
            change; // returns the new content
    };
    const Case cases[] = {
        {"RewrittenInPlaceWithTheTimeKept",
         [](const std::string& path, TempDir&) {
             const Bytes now = Filled(4096, 0x42);
             RewriteKeepingTime(path, now);
             return now;
         }},
        {"ReplacedByAnotherFileOfTheSameSizeAndTime",
         [](const std::string& path, TempDir& dir) {
             const Bytes now = Filled(4096, 0x43);
             const std::string other = dir.File("other.wav");
             WriteWholeFile(other, now);
             struct stat st {};
             stat(path.c_str(), &st);
             const timespec times[2] = {st.st_atim, st.st_mtim};
             utimensat(AT_FDCWD, other.c_str(), times, 0);
             std::filesystem::rename(other, path);
             return now;
         }},
        {"Lengthened",
         [](const std::string& path, TempDir&) {
             const Bytes now = Filled(5000, 0x41);
             WriteWholeFile(path, now);
             return now;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("a.wav");
        WriteWholeFile(path, Filled(4096, 0x41));
        std::this_thread::sleep_for(120ms);
        InputDigests digests(50ms);
        ASSERT_TRUE(digests.Of(path));
        std::this_thread::sleep_for(30ms); // past the file system's clock tick
        ExpectDigest(digests, path, c.change(path, dir));
        EXPECT_EQ(digests.Reads(), 2u);
    }
}

// A file changed moments ago may change again within one tick of the file system's clock, unseen
// by its times; it is read every time until it has been left alone for the settle time.
TEST(InputDigests, AFileJustWrittenIsReadEachTime)
{
    TempDir dir;
    const std::string path = dir.File("a.wav");
    const Bytes first = Filled(4096, 0x51), second = Filled(4096, 0x52);
    WriteWholeFile(path, first);
    InputDigests digests; // the program's settle time
    ExpectDigest(digests, path, first);
    ExpectDigest(digests, path, first);
    RewriteKeepingTime(path, second); // at once: very likely within the same tick
    ExpectDigest(digests, path, second);
    EXPECT_EQ(digests.Reads(), 3u);
}

TEST(InputDigests, AMissingOrVanishedFileHasNoDigest)
{
    TempDir dir;
    const std::string path = dir.File("a.wav");
    InputDigests digests(0ms);
    EXPECT_FALSE(digests.Of(path));
    WriteWholeFile(path, Filled(100, 1));
    ASSERT_TRUE(digests.Of(path));
    std::filesystem::remove(path);
    EXPECT_FALSE(digests.Of(path));
}

} // namespace
