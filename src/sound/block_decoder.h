// Frames of a block-compressed data chunk (IMA ADPCM, Microsoft ADPCM, GSM 6.10, MPEG layer III),
// decoded to signed 16-bit samples through libsndfile.
//
// The reader finds and checks the chunks itself; the decoder then shows libsndfile a file made of
// exactly those chunks (the "fmt " chunk as stored, the "fact" chunk when there is one, the data
// chunk the reader found), so the frames decoded are always those of that data chunk, whatever
// else the file holds. A frame of the decoded stream is nChannels signed 16-bit samples.
//
// Damage: a block that is cut short by the end of the file, or whose header holds a value no
// encoder writes (an IMA step index above 88, an MS ADPCM predictor beyond the seven standard
// ones), decodes as zeros, and so does every frame the decoder cannot deliver. GSM 6.10 and MPEG
// data are decoded forward from their start in reads of a fixed size (libsndfile cannot seek in
// the one, and what it makes of a damaged stream of the other depends on seeks and read sizes), so
// reading behind the last read of such a file decodes it again from the start. Not thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <sndfile.h>

class RiffReader;

// Format tags of the block-compressed encodings.
inline constexpr uint16_t kWaveTagMsAdpcm = 0x0002;
inline constexpr uint16_t kWaveTagImaAdpcm = 0x0011;
inline constexpr uint16_t kWaveTagGsm610 = 0x0031;
inline constexpr uint16_t kWaveTagMpegLayer3 = 0x0055;

// True for the four tags above.
bool IsBlockCompressedTag(uint16_t wFormatTag);

class BlockDecoder {
public:
    // fmtChunk: all data bytes of the "fmt " chunk; factChunk: the data bytes of the "fact" chunk
    // (empty when there is none); file: the open file, whose data chunk holds dataSize bytes from
    // dataOffset on (bytes beyond the end of the file are missing). file is read through Seek and
    // Read and must outlive the decoder. Null when libsndfile cannot decode the data, or decodes
    // it with another channel count, rate or encoding than the format record says.
    static std::unique_ptr<BlockDecoder> Open(const std::vector<uint8_t>& fmtChunk,
                                              const std::vector<uint8_t>& factChunk, RiffReader& file,
                                              uint64_t dataOffset, uint64_t dataSize);
    ~BlockDecoder();
    BlockDecoder(const BlockDecoder&) = delete;
    BlockDecoder& operator=(const BlockDecoder&) = delete;

    // Frames of the data: the decoder's count, or the "fact" chunk's count where that is smaller
    // (the last block of an ADPCM or GSM file is padded beyond the recorded sound).
    int64_t Frames() const { return nFrames; }
    int32_t Channels() const { return nChannels; }
    // Bytes of one decoded frame: 2 per channel.
    int64_t FrameBytes() const { return 2 * int64_t{nChannels}; }

    // Fills dest with frames [first, first + count) as little-endian signed 16-bit samples,
    // FrameBytes() per frame. Frames outside [0, Frames()), frames of damaged blocks and frames the
    // decoder does not deliver are zero.
    void ReadFrames(int64_t first, int64_t count, uint8_t* dest);

    // libsndfile's virtual I/O over the composed file (public for its callbacks only).
    int64_t VirtualRead(void* dest, int64_t count);
    int64_t VirtualSeek(int64_t offset, int whence);
    int64_t VirtualLength() const { return static_cast<int64_t>(header.size() + nDataBytes); }
    int64_t VirtualTell() const { return nVirtualPos; }

private:
    BlockDecoder(RiffReader& file, uint64_t dataOffset, uint64_t dataBytes);
    // Reads count bytes at offset of the data chunk; false when they are not all there.
    bool ReadData(uint64_t offset, uint8_t* dest, uint64_t count);
    // The block holds all its bytes and a header an encoder writes.
    bool BlockIntact(int64_t block);
    // (Re)opens libsndfile over the composed file from its start; fills info.
    bool Restart(SF_INFO& info);
    // Forward decoding (GSM 6.10, MPEG): makes chunk k (frames [k, k + 1) * kReadFrames) the one
    // held, decoding on from the last one or again from the start; false when the stream ends
    // before it.
    bool LoadChunk(int64_t k);
    void DecodeForward(int64_t from, int64_t to, uint8_t* out);
    // Decodes frames [from, to) into out (FrameBytes() each); what the decoder does not deliver is
    // left as it is.
    void DecodeRun(int64_t from, int64_t to, uint8_t* out);

    RiffReader& source;
    uint64_t nDataOffset;
    uint64_t nDataBytes;        // bytes of the data chunk present in the file
    std::vector<uint8_t> header; // the composed file's bytes before the data
    int64_t nVirtualPos = 0;
    SNDFILE* file = nullptr; // null only when a restart failed
    std::vector<int16_t> chunk; // forward decoding: the frames of chunk nChunk
    int64_t nChunk = -1;
    int64_t nChunkFrames = 0;
    uint16_t nTag = 0;
    int32_t nChannels = 0;
    int64_t nFrames = 0;
    uint16_t nBlockAlign = 0;
    int64_t nSamplesPerBlock = 0; // frames per block; 0 for a stream without blocks (MPEG)
    std::vector<int16_t> buffer;
};
