/*
 * Decodes a WAV data chunk in a block-compressed encoding by showing libsndfile a composed file: a
 * header built in Open (RIFF, "fmt ", an optional "fact", "data") followed by the data bytes,
 * which are read on demand from the RiffReader at nDataOffset. Open checks the format record,
 * opens libsndfile through the Vio callbacks and refuses the file when libsndfile's view disagrees
 * with the record. ReadFrames zero-fills the request, skips blocks that BlockIntact rejects and
 * hands each run of intact blocks to DecodeRun. DecodeRun seeks libsndfile directly, or for GSM
 * and MPEG goes through LoadChunk's forward-only cache. Every callback shares nVirtualPos, which
 * Restart resets together with that cache.
 */
#include "sound/block_decoder.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "sound/riff.h"
#include "sound/stderr_silencer.h"

namespace {

// A "fmt " chunk longer than this is not a block-compressed format record (the longest, MS
// ADPCM's with its coefficient table, has 50 bytes).
constexpr uint64_t kMaxFmtBytes = 1024;
// The largest predictor step index of IMA ADPCM, and the number of standard MS ADPCM predictors.
constexpr uint8_t kImaMaxStepIndex = 88;
constexpr uint8_t kMsAdpcmPredictors = 7;
// GSM 6.10 in WAV: two 160-sample frames packed into 65 bytes.
constexpr uint16_t kGsmBlockBytes = 65;
constexpr int64_t kGsmBlockSamples = 320;
// Frames per libsndfile read in forward decoding; chunk k covers frames [k * 4096, (k + 1) *
// 4096).
constexpr int64_t kReadFrames = 4096;

// Trampolines from libsndfile's C callbacks to the decoder that Restart passes as user data.
sf_count_t VioLength(void* user) { return static_cast<BlockDecoder*>(user)->VirtualLength(); }
sf_count_t VioSeek(sf_count_t offset, int whence, void* user)
{
    return static_cast<BlockDecoder*>(user)->VirtualSeek(offset, whence);
}
sf_count_t VioRead(void* dest, sf_count_t count, void* user)
{
    return static_cast<BlockDecoder*>(user)->VirtualRead(dest, count);
}
// Writes are refused; the composed file is opened for reading only.
sf_count_t VioWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VioTell(void* user) { return static_cast<BlockDecoder*>(user)->VirtualTell(); }

void PutId(std::vector<uint8_t>& b, const char* id) { b.insert(b.end(), id, id + 4); }
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    uint8_t bytes[4];
    WriteLE32(bytes, v);
    b.insert(b.end(), bytes, bytes + 4);
}

// A result of 0 marks a tag this decoder does not take, which IsBlockCompressedTag relies on.
int ExpectedSubtype(uint16_t tag)
{
    switch (tag) {
    case kWaveTagMsAdpcm: return SF_FORMAT_MS_ADPCM;
    case kWaveTagImaAdpcm: return SF_FORMAT_IMA_ADPCM;
    case kWaveTagGsm610: return SF_FORMAT_GSM610;
    case kWaveTagMpegLayer3: return SF_FORMAT_MPEG_LAYER_III;
    default: return 0;
    }
}

} // namespace

bool IsBlockCompressedTag(uint16_t wFormatTag) { return ExpectedSubtype(wFormatTag) != 0; }

BlockDecoder::BlockDecoder(RiffReader& file_, uint64_t dataOffset, uint64_t dataBytes)
    : source(file_), nDataOffset(dataOffset), nDataBytes(dataBytes)
{
}

BlockDecoder::~BlockDecoder()
{
    if (file)
        sf_close(file);
}

std::unique_ptr<BlockDecoder> BlockDecoder::Open(const std::vector<uint8_t>& fmtChunk,
                                                 const std::vector<uint8_t>& factChunk, RiffReader& file,
                                                 uint64_t dataOffset, uint64_t dataSize)
{
    // Under 16 bytes cannot hold the fields read below, which end at the block alignment at byte
    // 12.
    if (fmtChunk.size() < 16 || fmtChunk.size() > kMaxFmtBytes)
        return nullptr;
    const uint16_t tag = ReadLE16(fmtChunk.data());
    const int32_t channels = ReadLE16(fmtChunk.data() + 2);
    const uint32_t rate = ReadLE32(fmtChunk.data() + 4);
    const uint16_t blockAlign = ReadLE16(fmtChunk.data() + 12);
    if (!IsBlockCompressedTag(tag) || channels == 0)
        return nullptr;

    // Frames per block, as the decoder lays them out.
    int64_t samplesPerBlock = 0;
    // For MPEG no branch applies and samplesPerBlock stays 0, so ReadFrames decodes it as one run
    // without block checks.
    if (tag == kWaveTagImaAdpcm) {
        if (blockAlign <= 4 * channels)
            return nullptr;
        // Each channel's 4-byte header carries one sample, and every further byte two 4-bit
        // samples. For example, blockAlign 1024 mono gives 2 * 1020 / 1 + 1 = 2041 frames, and
        // 2048 stereo gives 2 * 2040 / 2 + 1 = 2041.
        samplesPerBlock = 2 * (int64_t{blockAlign} - 4 * channels) / channels + 1;
    } else if (tag == kWaveTagMsAdpcm) {
        if (blockAlign < 7 * channels)
            return nullptr;
        // Each channel's 7-byte header carries two samples, and every further byte two more. For
        // example, blockAlign 256 mono gives 2 + 2 * 249 = 500 frames.
        samplesPerBlock = 2 + 2 * (int64_t{blockAlign} - 7 * channels) / channels;
    } else if (tag == kWaveTagGsm610) {
        if (blockAlign != kGsmBlockBytes || channels != 1)
            return nullptr;
        samplesPerBlock = kGsmBlockSamples;
    }

    const uint64_t fileSize = file.Size();
    // Only bytes the file holds are exposed: a declared size running past the end of the file is
    // cut, and an offset at or beyond the end gives 0.
    const uint64_t present = dataOffset >= fileSize ? 0 : std::min<uint64_t>(dataSize, fileSize - dataOffset);

    // The composed file: RIFF header, the format chunk as stored, the fact chunk, the data header.
    std::vector<uint8_t> header;
    PutId(header, "RIFF");
    Put32(header, 0); // set below
    PutId(header, "WAVE");
    PutId(header, "fmt ");
    Put32(header, static_cast<uint32_t>(fmtChunk.size()));
    header.insert(header.end(), fmtChunk.begin(), fmtChunk.end());
    // RIFF chunks are word-aligned, so an odd-sized fmt chunk is padded before the next chunk id.
    if (fmtChunk.size() % 2)
        header.push_back(0);
    // Only the first four bytes of the fact chunk are copied, with a size of 4.
    if (factChunk.size() >= 4) {
        PutId(header, "fact");
        Put32(header, 4);
        header.insert(header.end(), factChunk.begin(), factChunk.begin() + 4);
    }
    PutId(header, "data");
    // The data size is capped so that the RIFF size written below (header.size() - 8 + dataBytes)
    // fits in 32 bits; the 4 counts the data size field not yet appended.
    const uint64_t dataBytes = std::min<uint64_t>(present, UINT32_MAX - header.size() - 4);
    Put32(header, static_cast<uint32_t>(dataBytes));
    WriteLE32(header.data() + 4, static_cast<uint32_t>(header.size() - 8 + dataBytes));

    // The decoder keeps the capped size, so VirtualLength, ReadData and BlockIntact stay within
    // bytes that are present.
    std::unique_ptr<BlockDecoder> decoder(new BlockDecoder(file, dataOffset, dataBytes));
    decoder->header = std::move(header);
    // nTag must be set before Restart, which uses it to decide whether to silence standard error.
    decoder->nTag = tag;
    SF_INFO info{};
    if (!decoder->Restart(info))
        return nullptr;
    // A negative frame count is refused along with any mismatch in channels, rate or subtype.
    if (info.channels != channels || static_cast<uint32_t>(info.samplerate) != rate ||
        (info.format & SF_FORMAT_SUBMASK) != ExpectedSubtype(tag) || info.frames < 0)
        return nullptr;
    decoder->nChannels = channels;
    decoder->nBlockAlign = blockAlign;
    decoder->nSamplesPerBlock = samplesPerBlock;
    decoder->nFrames = info.frames;
    if (factChunk.size() >= 4)
        decoder->nFrames = std::min<int64_t>(decoder->nFrames, ReadLE32(factChunk.data()));
    return decoder;
}

// Reopening starts libsndfile over from the start of the composed file. Resetting nChunk to -1
// makes LoadChunk count its chunks from the beginning again.
bool BlockDecoder::Restart(SF_INFO& info)
{
    if (file)
        sf_close(file);
    nVirtualPos = 0;
    nChunk = -1;
    nChunkFrames = 0;
    SF_VIRTUAL_IO io{VioLength, VioSeek, VioRead, VioWrite, VioTell};
    info = SF_INFO{};
    std::optional<StderrSilencer> silencer; // libmpg123 reports every damaged frame on standard error
    if (nTag == kWaveTagMpegLayer3)
        silencer.emplace();
    file = sf_open_virtual(&io, SFM_READ, &info, this);
    return file != nullptr;
}

bool BlockDecoder::LoadChunk(int64_t k)
{
    if (k == nChunk)
        return true;
    SF_INFO info{};
    // A chunk behind the one held, or a failed earlier restart, reopens the file and decodes again
    // from chunk 0, because forward decoding cannot go back.
    if (!file || k < nChunk) {
        if (!Restart(info))
            return false;
    }
    std::optional<StderrSilencer> silencer; // libmpg123 reports every damaged frame on standard error
    if (nTag == kWaveTagMpegLayer3)
        silencer.emplace();
    chunk.resize(static_cast<size_t>(kReadFrames * nChannels));
    while (nChunk < k) {
        // nChunk -1 means nothing has been read yet, so the test for a short chunk applies only
        // after a read.
        if (nChunk >= 0 && nChunkFrames < kReadFrames)
            return false; // the stream ended before chunk k
        const int64_t got = sf_readf_short(file, chunk.data(), kReadFrames);
        ++nChunk;
        // A failed read counts as an empty chunk; if more chunks are wanted, the next pass reports
        // that the stream has ended.
        nChunkFrames = std::max<int64_t>(got, 0);
    }
    return true;
}

// For example, from 5000 to 9000 copies frames 5000..8191 out of chunk 1, then 8192..8999 out of
// chunk 2.
void BlockDecoder::DecodeForward(int64_t from, int64_t to, uint8_t* out)
{
    for (int64_t frame = from; frame < to;) {
        const int64_t k = frame / kReadFrames;
        if (!LoadChunk(k))
            return;
        const int64_t chunkFirst = k * kReadFrames;
        // end stops at what the chunk actually holds, which is less than kReadFrames in the last
        // chunk.
        const int64_t end = std::min(to, chunkFirst + nChunkFrames);
        for (int64_t i = (frame - chunkFirst) * nChannels; i < (end - chunkFirst) * nChannels; ++i, out += 2)
            WriteLE16(out, static_cast<uint16_t>(chunk[static_cast<size_t>(i)]));
        if (end < std::min(to, chunkFirst + kReadFrames))
            return; // the decoder delivered no more
        frame = end;
    }
}

// Offsets below the header length are served from the header; the rest map to source offset
// nDataOffset + (position - header length).
int64_t BlockDecoder::VirtualRead(void* dest, int64_t count)
{
    if (count <= 0 || nVirtualPos < 0)
        return 0;
    auto* out = static_cast<uint8_t*>(dest);
    int64_t done = 0;
    const int64_t headerBytes = static_cast<int64_t>(header.size());
    if (nVirtualPos < headerBytes) {
        const int64_t n = std::min(count, headerBytes - nVirtualPos);
        std::memcpy(out, header.data() + nVirtualPos, static_cast<size_t>(n));
        done = n;
    }
    const int64_t end = VirtualLength();
    // At or past VirtualLength nothing more is read, which libsndfile sees as end of file;
    // VirtualSeek allows positions there.
    if (done < count && nVirtualPos + done < end) {
        const int64_t at = nVirtualPos + done - headerBytes;
        const int64_t n = std::min(count - done, end - (nVirtualPos + done));
        const int64_t fileAt = static_cast<int64_t>(nDataOffset) + at;
        // A failed seek or read delivers only the header bytes already copied, and the position
        // advances by exactly what was delivered.
        int64_t got = source.Seek(fileAt) == fileAt ? source.Read(out + done, n) : -1;
        if (got > 0)
            done += got;
    }
    nVirtualPos += done;
    return done;
}

int64_t BlockDecoder::VirtualSeek(int64_t offset, int whence)
{
    // SEEK_SET and any other whence count from 0.
    const int64_t base = whence == SEEK_CUR ? nVirtualPos : whence == SEEK_END ? VirtualLength() : 0;
    const int64_t to = base + offset;
    if (to < 0)
        return -1;
    nVirtualPos = to;
    return nVirtualPos;
}

bool BlockDecoder::ReadData(uint64_t offset, uint8_t* dest, uint64_t count)
{
    if (offset + count > nDataBytes)
        return false;
    const int64_t at = static_cast<int64_t>(nDataOffset + offset);
    return source.Seek(at) == at && source.Read(dest, static_cast<int64_t>(count)) == static_cast<int64_t>(count);
}

bool BlockDecoder::BlockIntact(int64_t block)
{
    if (nSamplesPerBlock == 0)
        return true;
    const uint64_t start = static_cast<uint64_t>(block) * nBlockAlign;
    // A block running past the present data is damaged: with blockAlign 256 and 1000 data bytes,
    // block 3 needs bytes 768..1023 and fails.
    if (start + nBlockAlign > nDataBytes)
        return false;
    if (nTag == kWaveTagImaAdpcm) {
        // Per channel: predictor (16 bits), step index, a reserved byte.
        std::vector<uint8_t> head(static_cast<size_t>(4 * nChannels));
        if (!ReadData(start, head.data(), head.size()))
            return false;
        // The step index is byte 2 of each channel's 4-byte header.
        for (int32_t c = 0; c < nChannels; ++c)
            if (head[static_cast<size_t>(4 * c + 2)] > kImaMaxStepIndex)
                return false;
    } else if (nTag == kWaveTagMsAdpcm) {
        // First a predictor number per channel.
        std::vector<uint8_t> head(static_cast<size_t>(nChannels));
        if (!ReadData(start, head.data(), head.size()))
            return false;
        for (uint8_t predictor : head)
            if (predictor >= kMsAdpcmPredictors)
                return false;
    }
    return true;
}

void BlockDecoder::DecodeRun(int64_t from, int64_t to, uint8_t* out)
{
    // libsndfile cannot seek in GSM 6.10 data in WAV; and what it makes of a damaged MPEG stream
    // depends on where it was seeked to and on the sizes of the reads. Both are decoded forward
    // from their start in reads of kReadFrames, so every frame has one value.
    if (nTag == kWaveTagGsm610 || nTag == kWaveTagMpegLayer3)
        return DecodeForward(from, to, out);
    // A failed seek leaves out untouched; ReadFrames has already zeroed it.
    if (!file || sf_seek(file, from, SEEK_SET) != from)
        return;
    buffer.resize(static_cast<size_t>(kReadFrames * nChannels));
    for (int64_t frame = from; frame < to;) {
        const int64_t want = std::min(kReadFrames, to - frame);
        const int64_t got = sf_readf_short(file, buffer.data(), want);
        if (got <= 0)
            return;
        for (int64_t i = 0; i < got * nChannels; ++i)
            WriteLE16(out + 2 * i, static_cast<uint16_t>(buffer[static_cast<size_t>(i)]));
        out += got * FrameBytes();
        frame += got;
        // A short read ends the run; the frames not delivered stay zero.
        if (got < want)
            return;
    }
}

void BlockDecoder::ReadFrames(int64_t first, int64_t count, uint8_t* dest)
{
    if (count <= 0)
        return;
    // Zeroing first means every frame skipped below, or not delivered, reads as silence.
    std::memset(dest, 0, static_cast<size_t>(count * FrameBytes()));
    const int64_t lo = std::max<int64_t>(first, 0);
    // For example, first -10 and count 20 decode frames 0..9 into dest starting 10 frames in.
    const int64_t hi = std::min<int64_t>(first + count, nFrames);
    // Runs of intact blocks are decoded; a damaged block is never handed to the decoder and its
    // frames stay zero.
    for (int64_t frame = lo; frame < hi;) {
        int64_t runEnd = hi;
        if (nSamplesPerBlock > 0) {
            // With 500 frames per block, frame 1200 falls in block 2, which covers frames
            // 1000..1499.
            int64_t block = frame / nSamplesPerBlock;
            if (!BlockIntact(block)) {
                // A damaged block is skipped to the next block boundary, or to hi.
                frame = std::min(hi, (block + 1) * nSamplesPerBlock);
                continue;
            }
            // The run grows through each following intact block and stops at the first damaged
            // block or at the first block that begins at or after hi.
            while (++block * nSamplesPerBlock < hi && BlockIntact(block)) {
            }
            runEnd = std::min(hi, block * nSamplesPerBlock);
        }
        DecodeRun(frame, runEnd, dest + (frame - first) * FrameBytes());
        frame = runEnd;
    }
}
