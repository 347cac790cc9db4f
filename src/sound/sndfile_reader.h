// Sound files that are not RIFF WAVE (FLAC, Ogg Vorbis, Opus, MP3, AIFF, CAF, W64, RF64 and the
// rest of what libsndfile reads), read through libsndfile from the file at a path, frame by frame
// as analysis values.
//
// A frame's value is what a WAV file's frame of the same float samples gives (FrameValue of
// 32-bit float samples read with sf_readf_float, so a 16-bit source gives its integers exactly),
// stored divided by 32768: one 32-bit float per frame, which FrameValue of a one-channel float
// frame turns back into the value bit for bit.
//
// Positions are exact in two ways:
// - where libsndfile's seek lands on the frame whose samples a read from the start gives (PCM,
//   float, G.711 samples in any container, FLAC among them), frames are read after a seek;
// - every other encoding (MP3 and the other MPEG layers, Ogg Vorbis, Opus, the ADPCMs, GSM, ALAC,
//   ...), whose seeks may land elsewhere or decode differently, is decoded forward from its start
//   once, and the values of every frame decoded are kept, so a position behind the furthest one
//   read costs nothing and one beyond it continues the decoding. At most kMaxDecodedFrames frames
//   are kept; a longer file is refused.
//
// Frame counts: libsndfile's count where its seeks are exact, less the frames at the end that
// cannot be read (a cut FLAC file reports the frames it had before it was cut); libmpg123's scan
// of the frame headers for MPEG audio (libsndfile's count of a file without a Xing header is an
// estimate); libsndfile's count for the other decoded-forward formats, or the frames decoded
// when it has none (a cut Ogg file). Not thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sf_private_tag; // libsndfile's SNDFILE

// libsndfile's names for the container (major format) and the encoding (subtype) of a file.
struct SndfileFormatNames {
    std::string container; // e.g. "FLAC (Free Lossless Audio Codec)"
    std::string encoding;  // e.g. "Signed 16 bit PCM"
    // The name people know the format by, for a line that names it: "FLAC", "Ogg Vorbis", "Ogg
    // Opus", "MP3", "AIFF", ...; the container's name up to its explanation for the rest.
    std::string shortName;
};

// Frames kept at most for a decoded-forward file: 1 GiB of values, about 100 minutes at 44.1 kHz.
inline constexpr int64_t kMaxDecodedFrames = int64_t{1} << 28;

class SndfileReader {
public:
    enum class Refusal {
        None,
        NotReadable, // libsndfile does not read the file; reason holds its text
        TooLong,     // a decoded-forward file of more than kMaxDecodedFrames frames
    };

    // Opens the file at path (libsndfile's reading over a descriptor of its own: its reading of
    // MP3 through virtual I/O fails). Null, with refusal and reason set, when the file is not read.
    static std::unique_ptr<SndfileReader> Open(const std::string& path, Refusal& refusal, std::string& reason);
    ~SndfileReader();
    SndfileReader(const SndfileReader&) = delete;
    SndfileReader& operator=(const SndfileReader&) = delete;

    // Frames of sound; may exceed INT32_MAX for a file whose seeks are exact.
    int64_t Frames() const { return nFrames; }
    int32_t Channels() const { return nChannels; }
    int32_t SampleRate() const { return nSampleRate; }
    // libsndfile's format word (major format | subtype).
    int Format() const { return nFormat; }
    // True when frames are read after a seek, false when the file is decoded forward.
    bool SeeksExactly() const { return bSeeks; }
    const SndfileFormatNames& Names() const { return names; }
    // Bits of one stored sample (8, 16, 24, 32, 64) for PCM, float and G.711 samples; 0 for a
    // compressed encoding.
    int32_t BitsPerSample() const;
    // The WAVE format tag of the stored samples where there is one for them (1 PCM, 3 float, 6
    // A-law, 7 mu-law), else 0.
    uint16_t WaveFormatTag() const;

    // Fills dest[0 .. count) with the values of frames [first, first + count) divided by 32768,
    // as little-endian 32-bit floats (4 bytes per frame). Frames outside [0, Frames()) and frames
    // the decoder does not deliver are zero.
    void ReadValueBytes(int64_t first, int64_t count, uint8_t* dest);

    // The samples of every channel of frames [first, first + count) of the file at path, frame by
    // frame (count x Channels() values), on the signed 16-bit scale: each float sample that
    // sf_readf_float gives, as SampleValue decodes a WAV file's float sample (times 32768), so
    // that their channel mean is the frame's value. Decoded forward from the start of the file
    // through a libsndfile handle of its own, so the reader's state is not touched; frames at
    // or beyond Frames() and frames the decoder does not deliver are zeros.
    void ReadChannelSamples(const std::string& path, int64_t first, int64_t count, double* dest) const;

private:
    explicit SndfileReader(int descriptor) : fd(descriptor) {}
    // (Re)opens libsndfile from the start of the file; the format word and counts of the file, or
    // false with libsndfile's text in reason.
    bool Restart(std::string& reason);
    // Values of the next up to count frames at the decoder's position into dest; the frames read
    // (0 at the end or on an error).
    int64_t DecodeNext(int64_t count, float* dest);
    // Seeking files: whether frame can be read after a seek (the decoder may have to be opened
    // again afterwards). And the frames that can be read, found from libsndfile's count.
    bool CanReadFrame(int64_t frame);
    int64_t ReadableFrames(int64_t claimed);
    // Decoded-forward files: decodes on until frame end - 1 is held or the stream ends; false
    // when it had to stop at the frame bound.
    bool DecodeUpTo(int64_t end);
    void ReadSeeking(int64_t lo, int64_t hi, float* dest);

    int fd = -1; // owned; libsndfile reads through it from its start
    sf_private_tag* file = nullptr;
    int nFormat = 0;
    int32_t nChannels = 0;
    int32_t nSampleRate = 0;
    int64_t nFrames = 0;
    bool bSeeks = false;
    bool bMpeg = false;
    SndfileFormatNames names;
    int64_t nPosition = -1;    // seeking files: the decoder's frame, -1 when unknown
    std::vector<float> values; // decoded-forward files: values of frames [0, values.size())
    bool bStreamEnded = false; // decoded-forward files: the decoder delivers no more
    std::vector<float> samples; // one block of interleaved samples
};
