// A small RIFF chunk layer over plain file I/O: the descend / ascend / create-chunk model with the
// result codes callers rely on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Result codes of the chunk layer (0 is success).
inline constexpr uint32_t kRiffErrCannotWrite = 262;
inline constexpr uint32_t kRiffErrCannotSeek = 263;
inline constexpr uint32_t kRiffErrChunkNotFound = 265;

// Four-character code, first letter in the low byte (as stored in the file).
constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(a)) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(d)) << 24);
}

// One chunk's record: id, data size, form type (RIFF/LIST only), file offset of the first data
// byte, flags.
struct ChunkInfo {
    uint32_t ckid = 0;
    uint32_t cksize = 0;
    uint32_t fccType = 0;
    uint32_t dwDataOffset = 0;
    uint32_t dwFlags = 0;
};

// ---------------------------------------------------------------------------------------------
// Reading

// Where a RiffReader takes its bytes from: a file or a block of memory. Offsets are absolute byte
// positions from the start of the source.
class RiffSource {
public:
    virtual ~RiffSource() = default;
    // Copies up to count bytes from offset into dest; returns the number copied (fewer at the end
    // of the source, 0 at or past it) or -1 on an I/O error.
    virtual int64_t ReadAt(uint64_t offset, void* dest, uint64_t count) = 0;
    // Size of the source in bytes, as found when it was opened.
    virtual uint64_t Size() const = 0;
    // Releases the source; 0 or a result code.
    virtual uint32_t Close() { return 0; }
};

// A regular file opened read-only (no sharing restriction); null when it cannot be opened or is
// not a regular file (folders, devices and pipes are refused).
std::unique_ptr<RiffSource> OpenRiffFileSource(const std::string& path);
// A copy of bytes held in memory.
std::unique_ptr<RiffSource> MakeRiffMemorySource(const uint8_t* bytes, size_t count);

// Chunk reader with the descend model: a current position, a search for the RIFF form from the
// current position, and a search for a sub-chunk onward from the current position within its
// parent. Chunks start at even offsets (data padded to even length). A chunk is found only when
// its header and all of its data lie within its parent, with two exceptions for files that were
// cut short or whose sizes were never filled in: the RIFF form may run past the end of the source
// (its contents then end where the source ends), and a sub-chunk searched for with bMayBeCut may
// run past the end of the source (its header lying within its parent). Such a chunk keeps its
// declared size in its record; the caller compares it with Size(). Every sum is 64-bit; a search visits
// each chunk header once, always moves forward and gives up after kRiffMaxChunksPerSearch
// headers, so a search costs a bounded number of reads whatever the source's size.
inline constexpr int kRiffMaxChunksPerSearch = 4096;

class RiffReader {
public:
    explicit RiffReader(std::unique_ptr<RiffSource> source);
    ~RiffReader();
    RiffReader(const RiffReader&) = delete;
    RiffReader& operator=(const RiffReader&) = delete;

    // Finds a chunk "RIFF" whose form type is ck.fccType. On success fills ck (ckid, cksize,
    // dwDataOffset = offset of the form type), leaves the position after the form type and
    // returns 0; otherwise returns kRiffErrChunkNotFound.
    uint32_t DescendRiff(ChunkInfo& ck);
    // Finds a chunk with id ck.ckid inside parent, starting at the current position (rounded up to
    // even). On success fills ck, leaves the position at its first data byte and returns 0;
    // otherwise returns kRiffErrChunkNotFound. With bMayBeCut the chunk is also found when its
    // data runs past the end of the source (see above).
    uint32_t DescendChunk(ChunkInfo& ck, const ChunkInfo& parent, bool bMayBeCut = false);
    // Reads up to count bytes at the current position and advances it; the count read (less at
    // the end of the source) or -1 on error.
    int64_t Read(void* dest, int64_t count);
    // Moves to an absolute offset; the new position or -1 (negative offset).
    int64_t Seek(int64_t offset);
    int64_t Tell() const { return nPos; }
    uint64_t Size() const { return pSource->Size(); }
    // Releases the source; 0 or a result code.
    uint32_t Close();

private:
    // Reads exactly count (<= 12) header bytes at offset through a small block cache, so a file of
    // many tiny chunks is searched with few system calls. False when fewer bytes are there.
    bool ReadHeader(uint64_t offset, uint8_t* dest, uint32_t count);

    std::unique_ptr<RiffSource> pSource;
    int64_t nPos = 0;
    std::vector<uint8_t> cache;
    uint64_t nCacheOffset = 0;
    uint64_t nCacheBytes = 0;
};

// Little-endian field decoding.
inline uint16_t ReadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadLE32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void WriteLE16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void WriteLE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// ---------------------------------------------------------------------------------------------
// Writing

// Chunk writer with the create-chunk / ascend model over a positioned write function. Every
// operation reports failure; after a failure the writer is spoilt and later calls fail too.
class RiffWriter {
public:
    // writeAt(offset, bytes, count): writes all count bytes at offset; false on any failure.
    using WriteAtFn = std::function<bool(uint64_t, const void*, size_t)>;
    explicit RiffWriter(WriteAtFn writeAt);

    // Writes the header of ck at the current position: for bRiff "RIFF", a provisional size and
    // ck.fccType; otherwise ck.ckid and ck.cksize. Sets ck.dwDataOffset to the byte after the size.
    bool CreateChunk(ChunkInfo& ck, bool bRiff);
    bool Write(const void* bytes, size_t count);
    // Ends ck at the current position: pads the data to even length and corrects the size field
    // when it differs from what was written.
    bool Ascend(ChunkInfo& ck);
    uint64_t Tell() const { return nPos; }
    bool IsGood() const { return bGood; }

private:
    WriteAtFn writeAt;
    uint64_t nPos = 0;
    bool bGood = true;
};
