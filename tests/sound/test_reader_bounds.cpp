// Opening ends in bounded work whatever a file declares: the chunk search visits a bounded number
// of headers and reads them through a buffer, so a file of gigabytes of empty chunks (sparse on
// disk) is refused at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include "sound/riff.h"
#include "sound/xwave.h"
#include "support_wav.h"

namespace {

constexpr uint32_t kWave = MakeFourCC('W', 'A', 'V', 'E');
constexpr uint32_t kData = MakeFourCC('d', 'a', 't', 'a');
constexpr uint64_t kGiant = uint64_t{1} << 32;

// The bytes of a RIFF WAVE header with a 16-bit mono "fmt " chunk, declaring riffSize.
Bytes GiantHeader(uint32_t riffSize)
{
    Bytes b;
    AppendId(b, "RIFF");
    AppendLE32(b, riffSize);
    AppendId(b, "WAVE");
    Append(b, Chunk("fmt ", FmtPayload(1, 1, 8000, 2, 16)));
    return b;
}

// A source of 4 GiB: a header, then zero bytes (chunks of id 0 and size 0) to the end. Counts the
// reads and the bytes asked for.
class ZeroTailSource final : public RiffSource {
public:
    explicit ZeroTailSource(Bytes head, uint64_t size, int64_t* reads, uint64_t* bytes)
        : header(std::move(head)), nSize(size), pReads(reads), pBytes(bytes)
    {
    }
    int64_t ReadAt(uint64_t offset, void* dest, uint64_t count) override
    {
        ++*pReads;
        *pBytes += count;
        if (offset >= nSize)
            return 0;
        const uint64_t n = std::min(count, nSize - offset);
        std::memset(dest, 0, n);
        if (offset < header.size())
            std::memcpy(dest, header.data() + offset, std::min<uint64_t>(n, header.size() - offset));
        return static_cast<int64_t>(n);
    }
    uint64_t Size() const override { return nSize; }

private:
    Bytes header;
    uint64_t nSize;
    int64_t* pReads;
    uint64_t* pBytes;
};

TEST(BoundedSearch, FourGigabytesOfEmptyChunksCostAFewReads)
{
    int64_t reads = 0;
    uint64_t bytes = 0;
    RiffReader reader(std::make_unique<ZeroTailSource>(GiantHeader(0xFFFFFFF4), kGiant, &reads, &bytes));
    ChunkInfo riff;
    riff.fccType = kWave;
    ASSERT_EQ(reader.DescendRiff(riff), 0u);
    ChunkInfo data;
    data.ckid = kData;
    EXPECT_EQ(reader.DescendChunk(data, riff), kRiffErrChunkNotFound);
    // The search gives up after kRiffMaxChunksPerSearch headers of 8 bytes, read in blocks.
    EXPECT_LE(bytes, 2u * kRiffMaxChunksPerSearch * 8 + 16384);
    EXPECT_LE(reads, 2 * kRiffMaxChunksPerSearch * 8 / 4096 + 4);
}

// The search finds a chunk as long as it lies within the first kRiffMaxChunksPerSearch headers it
// visits, and refuses beyond that.
struct CapCase {
    const char* name;
    int nEmptyBefore; // empty chunks before the one searched for
    bool bFound;
};
void PrintTo(const CapCase& c, std::ostream* os) { *os << c.name; }

class SearchCap : public ::testing::TestWithParam<CapCase> {};

TEST_P(SearchCap, FindsWithinTheCapAndNotBeyond)
{
    Bytes body;
    for (int i = 0; i < GetParam().nEmptyBefore; ++i)
        Append(body, Chunk("junk", {}));
    Append(body, Chunk("data", Bytes{1, 2}));
    const Bytes file = Riff("WAVE", body);
    RiffReader reader(MakeRiffMemorySource(file.data(), file.size()));
    ChunkInfo riff;
    riff.fccType = kWave;
    ASSERT_EQ(reader.DescendRiff(riff), 0u);
    ChunkInfo data;
    data.ckid = kData;
    EXPECT_EQ(reader.DescendChunk(data, riff), GetParam().bFound ? 0u : kRiffErrChunkNotFound);
}

INSTANTIATE_TEST_SUITE_P(Headers, SearchCap,
                         ::testing::Values(CapCase{"First", 0, true},
                                           CapCase{"LastWithinCap", kRiffMaxChunksPerSearch - 1, true},
                                           CapCase{"FirstBeyondCap", kRiffMaxChunksPerSearch, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BoundedSearch, TopLevelSearchForTheRiffFormIsCappedToo)
{
    Bytes file;
    for (int i = 0; i < kRiffMaxChunksPerSearch; ++i)
        Append(file, Chunk("JUNK", {}));
    Append(file, Riff("WAVE", Chunk("data", {})));
    RiffReader reader(MakeRiffMemorySource(file.data(), file.size()));
    ChunkInfo riff;
    riff.fccType = kWave;
    EXPECT_EQ(reader.DescendRiff(riff), kRiffErrChunkNotFound);
}

// The same on disk: a sparse 4 GiB file (a few kilobytes of real blocks) opened by the reader is
// refused with the chunk-not-found text and takes only a few reads.
TEST(BoundedSearch, ASparseGiantFileIsRefused)
{
    TempDir dir;
    const std::string path = dir.File("giant.wav");
    WriteWholeFile(path, GiantHeader(0xFFFFFFF4));
    std::filesystem::resize_file(path, kGiant); // a hole: no disk blocks
    ASSERT_EQ(std::filesystem::file_size(path), kGiant);
    NoticeRecorder notices;
    CXWave wave;
    EXPECT_FALSE(wave.Open(path));
    EXPECT_EQ(notices.texts, std::vector<std::string>{WaveMessage(path, "265 = MMIOERR_CHUNKNOTFOUND")});
}

// A stream left with placeholder sizes, its data chunk after empty chunks that still lie within the
// cap: the giant file opens with the frames up to its end.
TEST(BoundedSearch, ASparseGiantFileWithDataWithinTheCapOpens)
{
    TempDir dir;
    const std::string path = dir.File("giant.wav");
    Bytes head = GiantHeader(0xFFFFFFFF);
    head.resize(head.size() + 8 * 100, 0); // 100 empty chunks of id 0
    AppendId(head, "data");
    AppendLE32(head, 0xFFFFFFFF);
    const uint64_t dataOffset = head.size();
    WriteWholeFile(path, head);
    std::filesystem::resize_file(path, kGiant);
    NoticeRecorder notices;
    CXWave wave;
    ASSERT_TRUE(wave.Open(path));
    EXPECT_EQ(wave.GetSampleCount(), static_cast<int32_t>((kGiant - dataOffset) / 2));
    ASSERT_TRUE(wave.SetWindowLength(64));
    EXPECT_EQ(wave.PositWindow(32), 0);
    const uint8_t* w = wave.GetWindowData();
    EXPECT_TRUE(std::all_of(w, w + 128, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(notices.texts.empty());
}

} // namespace
