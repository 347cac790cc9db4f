// The SHA-256 of the input files a recipe names, remembered for as long as each file stays as it
// was: a batch that takes many windows from one recording reads the whole recording once, not
// once per job.
//
// A file counts as unchanged while its device, inode, size, modification and status-change times
// are those it had when it was read. Any write changes the status-change time, but only to the
// file system's clock tick, so a write in the same tick as the reading would go unseen; a digest is
// therefore remembered only when the file had been left alone for the settle time before it was
// read (the way version-control tools guard against "racy" files).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include <sys/stat.h>

struct InputDigest {
    uint64_t nSize = 0;
    std::string sha256;
};

class InputDigests {
public:
    explicit InputDigests(std::chrono::nanoseconds settle = std::chrono::seconds(2))
        : settle(settle)
    {
    }

    // The size and digest of the file at path as it is now; nothing when it cannot be read.
    std::optional<InputDigest> Of(const std::string& path);

    // How many times a file was read to hash it (for the tests).
    size_t Reads() const { return nReads; }

private:
    struct Entry {
        struct stat identity;
        InputDigest digest;
    };
    std::chrono::nanoseconds settle;
    std::unordered_map<std::string, Entry> entries;
    size_t nReads = 0;
};
