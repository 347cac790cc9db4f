// The RIFF chunk layer on bytes in memory: search rules, bounds, and the chunk writer.
#include <gtest/gtest.h>

#include <cstring>

#include "sound/riff.h"
#include "support_wav.h"

namespace {

// Each test reads its bytes through the memory source, so no file is written.
RiffReader ReaderOf(const Bytes& b) { return RiffReader(MakeRiffMemorySource(b.data(), b.size())); }

constexpr uint32_t kWave = MakeFourCC('W', 'A', 'V', 'E');
constexpr uint32_t kData = MakeFourCC('d', 'a', 't', 'a');

// Offsets: the form type sits at 8 and the body at 12. The padded 3-byte chunk takes 12 bytes, so
// the first data chunk's bytes begin at 32.
TEST(RiffSearch, SubChunkSearchGoesOnFromTheCurrentPositionAndSkipsPadBytes)
{
    Bytes body = Chunk("aaaa", Bytes(3, 1)); // odd, padded
    Append(body, Chunk("data", Bytes{9, 8}));
    Append(body, Chunk("data", Bytes{7, 6, 5, 4}));
    const Bytes file = Riff("WAVE", body);
    RiffReader reader = ReaderOf(file);
    ChunkInfo riff;
    riff.fccType = kWave;
    ASSERT_EQ(reader.DescendRiff(riff), 0u);
    EXPECT_EQ(riff.dwDataOffset, 8u);
    EXPECT_EQ(riff.cksize, file.size() - 8);
    EXPECT_EQ(reader.Tell(), 12);

    ChunkInfo first;
    first.ckid = kData;
    ASSERT_EQ(reader.DescendChunk(first, riff), 0u);
    EXPECT_EQ(first.dwDataOffset, 12u + 12u + 8u);
    EXPECT_EQ(first.cksize, 2u);
    uint8_t bytes[4] = {};
    EXPECT_EQ(reader.Read(bytes, 2), 2);
    EXPECT_EQ(bytes[0], 9);

    // Starting at 34, where the first chunk's data ends, the search passes the first data chunk.
    // Had it started from the form, it would find that chunk again.
    ChunkInfo second; // from the end of the first one's data
    second.ckid = kData;
    ASSERT_EQ(reader.DescendChunk(second, riff), 0u);
    EXPECT_EQ(second.cksize, 4u);
    EXPECT_EQ(reader.Read(bytes, 10), 4) << "a read stops at the end of the source";
    EXPECT_EQ(bytes[3], 4);

    // Nothing follows the second data chunk, so a third search fails.
    ChunkInfo third;
    third.ckid = kData;
    EXPECT_EQ(reader.DescendChunk(third, riff), kRiffErrChunkNotFound);
}

// Data bytes start at 20, so offset 22 holds the third byte. A seek past the end succeeds, and a
// read there gives nothing.
TEST(RiffSearch, SeekIsAbsoluteAndRefusesNegativeOffsets)
{
    const Bytes file = Riff("WAVE", Chunk("data", Bytes{1, 2, 3, 4}));
    RiffReader reader = ReaderOf(file);
    EXPECT_EQ(reader.Seek(22), 22);
    uint8_t b = 0;
    EXPECT_EQ(reader.Read(&b, 1), 1);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(reader.Seek(-1), -1);
    EXPECT_EQ(reader.Seek(1000), 1000);
    EXPECT_EQ(reader.Read(&b, 1), 0);
}

// A file of hundreds of thousands of empty chunks, then one that wraps 32-bit sums: the search
// visits each header once and stops.
TEST(RiffSearch, ManyEmptyChunksAndWrappingSizesEndTheSearch)
{
    Bytes body;
    for (int i = 0; i < 200000; ++i)
        Append(body, Chunk("junk", {}));
    // The data chunk really lies in the form, but only behind a size that wraps, so a not-found
    // result shows the search did not land on it.
    Append(body, Chunk("wrap", {}, 0xFFFFFFF8));
    Append(body, Chunk("data", Bytes{1, 2}));
    const Bytes file = Riff("WAVE", body);
    RiffReader reader = ReaderOf(file);
    ChunkInfo riff;
    riff.fccType = kWave;
    ASSERT_EQ(reader.DescendRiff(riff), 0u);
    ChunkInfo data;
    data.ckid = kData;
    EXPECT_EQ(reader.DescendChunk(data, riff), kRiffErrChunkNotFound);
}

TEST(RiffSearch, RiffFormIsFoundAfterOtherTopLevelChunks)
{
    Bytes file = Riff("AVI ", Bytes(10, 0));
    Append(file, Chunk("JUNK", Bytes(5, 0)));
    Append(file, Riff("WAVE", {}));
    RiffReader reader = ReaderOf(file);
    ChunkInfo riff;
    riff.fccType = kWave;
    ASSERT_EQ(reader.DescendRiff(riff), 0u);
    // The AVI form takes 22 bytes and JUNK takes 13 plus one pad byte. The WAVE form's type
    // therefore begins at 22 + 14 + 8 = 44.
    EXPECT_EQ(riff.dwDataOffset, 22u + 14u + 8u);
}

// Writes into a map of bytes so tests can look at every write.
struct MemorySink {
    Bytes bytes;
    // The index of the call that fails; -1 means none fails.
    int nFailAt = -1;
    // Counts every call, the failing one included.
    int nCalls = 0;
    RiffWriter::WriteAtFn Fn()
    {
        // Captures this, so the sink must outlive the writer. Gaps left by writes past the end are
        // zero-filled by resize.
        return [this](uint64_t offset, const void* p, size_t n) {
            if (nCalls++ == nFailAt)
                return false;
            if (bytes.size() < offset + n)
                bytes.resize(offset + n);
            std::memcpy(bytes.data() + offset, p, n);
            return true;
        };
    }
};

// The odd chunk gets a pad byte that its size leaves out (3). The form's size counts the pad: 4 +
// 8 + 3 + 1 = 16.
TEST(RiffWriterLayer, AscendPadsOddChunksAndCorrectsSizes)
{
    MemorySink sink;
    RiffWriter writer(sink.Fn());
    ChunkInfo riff;
    riff.fccType = kWave;
    ChunkInfo odd;
    odd.ckid = MakeFourCC('o', 'd', 'd', ' ');
    ASSERT_TRUE(writer.CreateChunk(riff, true));
    ASSERT_TRUE(writer.CreateChunk(odd, false));
    const uint8_t three[3] = {1, 2, 3};
    ASSERT_TRUE(writer.Write(three, 3));
    ASSERT_TRUE(writer.Ascend(odd));
    ASSERT_TRUE(writer.Ascend(riff));
    Bytes expected = Riff("WAVE", Chunk("odd ", Bytes{1, 2, 3}));
    EXPECT_EQ(sink.bytes, expected);
    EXPECT_EQ(odd.cksize, 3u);
    EXPECT_EQ(riff.cksize, 16u);
}

TEST(RiffWriterLayer, AFailedWriteSpoilsTheWriter)
{
    MemorySink sink;
    // The second call to the sink fails. After that the writer stays spoiled: later writes and
    // Ascend fail even though the sink would accept them.
    sink.nFailAt = 1;
    RiffWriter writer(sink.Fn());
    ChunkInfo riff;
    riff.fccType = kWave;
    ASSERT_TRUE(writer.CreateChunk(riff, true));
    const uint8_t b[2] = {};
    EXPECT_FALSE(writer.Write(b, 2));
    EXPECT_FALSE(writer.IsGood());
    EXPECT_FALSE(writer.Write(b, 2));
    EXPECT_FALSE(writer.Ascend(riff));
}

} // namespace
