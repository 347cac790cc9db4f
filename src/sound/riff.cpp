/*
 * Implements the chunk layer declared in riff.h over two byte sources and a write callback.
 * RiffReader reads at absolute offsets from a RiffSource, which is either a regular file opened by
 * path or a copy of a memory block. It keeps its own current position nPos, and both descend
 * searches read chunk headers through one 4096-byte block cache. RiffWriter tracks a running
 * position and writes through the caller's positioned write function, so Ascend can go back and
 * patch a size field written earlier. For each chunk the writer expects CreateChunk, then Write,
 * then Ascend on the same ChunkInfo, because Ascend works from the dwDataOffset that CreateChunk
 * set.
 */
#include "sound/riff.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kFourCCRiff = MakeFourCC('R', 'I', 'F', 'F');
// Size of the block ReadHeader loads on a cache miss; one load covers every header in a run of
// small chunks that lies inside it.
constexpr uint64_t kHeaderCacheBytes = 4096;

class FileSource final : public RiffSource {
public:
    FileSource(int fd, uint64_t size) : nFd(fd), nSize(size) {}
    ~FileSource() override { Close(); }

    // Loops because pread may return fewer bytes than asked. Returns the bytes gathered before end
    // of file (0 at or past it), or -1 on an error other than EINTR even if some bytes were
    // already copied.
    int64_t ReadAt(uint64_t offset, void* dest, uint64_t count) override
    {
        if (nFd < 0)
            return -1;
        // Counts and offsets whose sum would not fit a signed file offset are reported like a read
        // past the end, not as an error.
        if (count > static_cast<uint64_t>(INT64_MAX) || offset > static_cast<uint64_t>(INT64_MAX) - count)
            return 0; // beyond any file offset
        uint64_t done = 0;
        auto* out = static_cast<uint8_t*>(dest);
        while (done < count) {
            const ssize_t got = pread(nFd, out + done, count - done, static_cast<off_t>(offset + done));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return -1;
            }
            // pread returning 0 means end of file, so the loop ends short instead of spinning.
            if (got == 0)
                break;
            done += static_cast<uint64_t>(got);
        }
        return static_cast<int64_t>(done);
    }

    uint64_t Size() const override { return nSize; }

    // Calling this twice does no harm, because the descriptor is set to -1 after the first call,
    // so the destructor's call after an explicit Close does nothing. A failing close maps to
    // kRiffErrCannotWrite.
    uint32_t Close() override
    {
        if (nFd < 0)
            return 0;
        const int result = close(nFd);
        nFd = -1;
        return result == 0 ? 0 : kRiffErrCannotWrite;
    }

private:
    int nFd;
    uint64_t nSize;
};

class MemorySource final : public RiffSource {
public:
    // Copies the bytes, so the caller's buffer need not outlive the source.
    MemorySource(const uint8_t* bytes, size_t count) : data(bytes, bytes + count) {}

    int64_t ReadAt(uint64_t offset, void* dest, uint64_t count) override
    {
        // Reads at or past the end return 0, and partial reads are cut to what remains, matching
        // FileSource.
        if (offset >= data.size())
            return 0;
        const uint64_t n = std::min<uint64_t>(count, data.size() - offset);
        std::memcpy(dest, data.data() + offset, n);
        return static_cast<int64_t>(n);
    }

    uint64_t Size() const override { return data.size(); }

private:
    std::vector<uint8_t> data;
};

} // namespace

std::unique_ptr<RiffSource> OpenRiffFileSource(const std::string& path)
{
    // Non-blocking so that opening a pipe cannot hang; anything but a regular file is refused.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    // Folders, devices and pipes fail S_ISREG and their descriptor is closed here, so null is
    // returned with nothing left open.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        close(fd);
        return nullptr;
    }
    // Clears O_NONBLOCK again so later pread calls are ordinary blocking reads; if F_GETFL fails,
    // the flag stays as it is.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return std::make_unique<FileSource>(fd, static_cast<uint64_t>(st.st_size));
}

std::unique_ptr<RiffSource> MakeRiffMemorySource(const uint8_t* bytes, size_t count)
{
    return std::make_unique<MemorySource>(bytes, count);
}

// ---------------------------------------------------------------------------------------------

RiffReader::RiffReader(std::unique_ptr<RiffSource> source) : pSource(std::move(source)) {}

RiffReader::~RiffReader()
{
    if (pSource)
        pSource->Close();
}

bool RiffReader::ReadHeader(uint64_t offset, uint8_t* dest, uint32_t count)
{
    // A hit needs the whole range inside the loaded block. Before the first load nCacheBytes is 0,
    // so any count above 0 misses.
    if (offset >= nCacheOffset && offset + count <= nCacheOffset + nCacheBytes) {
        std::memcpy(dest, cache.data() + (offset - nCacheOffset), count);
        return true;
    }
    if (cache.size() < kHeaderCacheBytes)
        cache.resize(kHeaderCacheBytes);
    // A miss reloads the block starting at offset itself, so the wanted header always sits at the
    // start of the new block; a read error (-1) leaves the cache empty.
    const int64_t got = pSource->ReadAt(offset, cache.data(), kHeaderCacheBytes);
    nCacheOffset = offset;
    nCacheBytes = got > 0 ? static_cast<uint64_t>(got) : 0;
    if (nCacheBytes < count)
        return false;
    std::memcpy(dest, cache.data(), count);
    return true;
}

uint32_t RiffReader::DescendRiff(ChunkInfo& ck)
{
    const uint64_t size = pSource->Size();
    // Starts at the current position rounded up to even, since chunks begin at even offsets: nPos
    // 13 searches from 14.
    uint64_t pos = nPos < 0 ? 0 : static_cast<uint64_t>(nPos);
    pos += pos & 1;
    uint8_t header[12];
    // Each pass reads one 8-byte header and jumps over the chunk's data and its pad byte: a chunk
    // at 0 of size 7 has data at 8..14, so the next header is read at 16.
    for (int visited = 0; visited < kRiffMaxChunksPerSearch && pos + 8 <= size; ++visited) {
        if (!ReadHeader(pos, header, 8))
            break;
        const uint32_t id = ReadLE32(header);
        const uint64_t cksize = ReadLE32(header + 4);
        const uint64_t dataOffset = pos + 8;
        const uint64_t end = dataOffset + cksize;
        // The form wanted counts even when it runs past the end of the file (cut short, or its
        // size never filled in); any other chunk that does ends the search.
        if (id == kFourCCRiff && cksize >= 4 && ReadHeader(dataOffset, header + 8, 4) &&
            ReadLE32(header + 8) == ck.fccType && dataOffset <= UINT32_MAX) {
            ck.ckid = id;
            ck.cksize = static_cast<uint32_t>(cksize);
            ck.dwDataOffset = static_cast<uint32_t>(dataOffset);
            ck.dwFlags = 0;
            // The position is left after the 4-byte form type: a RIFF at 0 gives dwDataOffset 8
            // and nPos 12, where the first sub-chunk header lies.
            nPos = static_cast<int64_t>(dataOffset + 4);
            return 0;
        }
        if (end > size)
            break; // runs past the file: nothing at or after it can be located
        pos = end + (cksize & 1);
    }
    return kRiffErrChunkNotFound;
}

uint32_t RiffReader::DescendChunk(ChunkInfo& ck, const ChunkInfo& parent, bool bMayBeCut)
{
    const uint64_t size = pSource->Size();
    // The search stops at the parent's declared end or at the end of the source, whichever comes
    // first: a parent with data at 12 and size 100, in an 80-byte file, is bounded at 80.
    const uint64_t parentEnd = std::min<uint64_t>(static_cast<uint64_t>(parent.dwDataOffset) + parent.cksize, size);
    uint64_t pos = nPos < 0 ? 0 : static_cast<uint64_t>(nPos);
    pos += pos & 1;
    uint8_t header[8];
    for (int visited = 0; visited < kRiffMaxChunksPerSearch && pos + 8 <= parentEnd; ++visited) {
        if (!ReadHeader(pos, header, 8))
            break;
        const uint32_t id = ReadLE32(header);
        const uint64_t cksize = ReadLE32(header + 4);
        const uint64_t dataOffset = pos + 8;
        const uint64_t end = dataOffset + cksize;
        // dwDataOffset is a 32-bit field, so a chunk whose data would start beyond it cannot be
        // recorded and ends the search.
        if (dataOffset > UINT32_MAX)
            break;
        // A chunk cut off by the end of the file (not merely by its parent's size) may still be
        // the one wanted: its data is what the file holds from dataOffset on.
        const bool bCut = bMayBeCut && id == ck.ckid && end > size;
        if (end > parentEnd && !bCut)
            break; // runs past its parent: nothing at or after it can be located
        if (id == ck.ckid) {
            ck.cksize = static_cast<uint32_t>(cksize);
            ck.fccType = 0;
            ck.dwDataOffset = static_cast<uint32_t>(dataOffset);
            ck.dwFlags = 0;
            // Unlike DescendRiff, the position is left at the chunk's first data byte, so Read
            // starts on its contents.
            nPos = static_cast<int64_t>(dataOffset);
            return 0;
        }
        // Odd sizes carry a pad byte: a chunk at 12 of size 15 ends at 35, and the next header is
        // looked for at 36.
        pos = end + (cksize & 1);
    }
    return kRiffErrChunkNotFound;
}

int64_t RiffReader::Read(void* dest, int64_t count)
{
    if (count < 0 || nPos < 0)
        return -1;
    // The position advances only by the bytes copied; a result of -1 leaves it unchanged.
    const int64_t got = pSource->ReadAt(static_cast<uint64_t>(nPos), dest, static_cast<uint64_t>(count));
    if (got > 0)
        nPos += got;
    return got;
}

int64_t RiffReader::Seek(int64_t offset)
{
    if (offset < 0)
        return -1;
    // Positions beyond the source are accepted; reads there return 0.
    nPos = offset;
    return nPos;
}

uint32_t RiffReader::Close()
{
    if (!pSource)
        return 0;
    const uint32_t result = pSource->Close();
    return result;
}

// ---------------------------------------------------------------------------------------------

RiffWriter::RiffWriter(WriteAtFn writeAt_) : writeAt(std::move(writeAt_)) {}

bool RiffWriter::Write(const void* bytes, size_t count)
{
    // Once spoilt, every later Write fails without calling writeAt; a count of 0 succeeds without
    // calling it.
    if (!bGood)
        return false;
    if (count > 0 && !writeAt(nPos, bytes, count)) {
        bGood = false;
        return false;
    }
    nPos += count;
    return true;
}

bool RiffWriter::CreateChunk(ChunkInfo& ck, bool bRiff)
{
    // Only the first headerBytes bytes are written, so header[8..11] is never written for a plain
    // chunk.
    uint8_t header[12];
    uint32_t headerBytes = 8;
    if (bRiff) {
        ck.ckid = kFourCCRiff;
        ck.cksize = 0; // provisional, corrected by Ascend
        WriteLE32(header + 8, ck.fccType);
        headerBytes = 12;
    }
    WriteLE32(header, ck.ckid);
    WriteLE32(header + 4, ck.cksize);
    // A header whose data would start past UINT32_MAX spoils the writer before anything is
    // written.
    if (nPos + 8 > UINT32_MAX) {
        bGood = false;
        return false;
    }
    // For a RIFF form dwDataOffset points at the form type, so the size Ascend computes includes
    // those 4 bytes.
    ck.dwDataOffset = static_cast<uint32_t>(nPos + 8);
    ck.dwFlags = 0;
    return Write(header, headerBytes);
}

bool RiffWriter::Ascend(ChunkInfo& ck)
{
    if (!bGood)
        return false;
    // Counts everything written since the header; the pad byte added below is not part of it.
    const uint64_t size = nPos - ck.dwDataOffset;
    if (nPos < ck.dwDataOffset || size > UINT32_MAX) {
        bGood = false;
        return false;
    }
    if (size & 1) {
        const uint8_t pad = 0;
        if (!Write(&pad, 1))
            return false;
    }
    // Patches the size field just before dwDataOffset only when it differs. A chunk created at 12
    // has dwDataOffset 20; given 15 bytes it ends at 35, is padded to 36, and the field at 16
    // becomes 15.
    if (size != ck.cksize) {
        uint8_t field[4];
        WriteLE32(field, static_cast<uint32_t>(size));
        if (!writeAt(ck.dwDataOffset - 4u, field, 4)) {
            bGood = false;
            return false;
        }
        ck.cksize = static_cast<uint32_t>(size);
    }
    return true;
}
