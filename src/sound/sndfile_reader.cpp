/*
 * Opens a sound file through libsndfile over a descriptor the reader owns, and serves frame values
 * in one of two ways. Open records the format on the first Restart. It then either keeps seeking
 * mode, trimming libsndfile's frame count by a binary search for the last readable frame, or
 * switches to forward decoding. In forward decoding the count comes from libmpg123's scan for MPEG
 * audio, from libsndfile, or from decoding up to the cap. ReadValueBytes reads each block through
 * ReadSeeking, which seeks only when the decoder is not already at the wanted frame, or from the
 * values cache that DecodeUpTo extends. After a failed seek, Restart reopens the decoder from
 * offset 0 and keeps the recorded format and counts.
 */
#include "sound/sndfile_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include <mpg123.h>
#include <sndfile.h>

#include "sound/frame_values.h"
#include "sound/riff.h" // WriteLE32
#include "sound/stderr_silencer.h"

namespace {

// Most frames one DecodeNext call reads; samples holds one block of this many interleaved frames,
// and the other loops work in blocks of this size.
constexpr int64_t kReadFrames = 4096;

// Subtypes whose samples libsndfile reads after a seek exactly as from the start: stored sample by
// sample (FLAC too, through libFLAC's sample-exact seek).
bool SeeksAreExact(int format)
{
    // The major type is checked first, so Ogg and MPEG containers are decoded forward whatever
    // subtype they report.
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG || (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG)
        return false;
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return true;
    default:
        return false;
    }
}

std::string FormatName(int format)
{
    SF_FORMAT_INFO info{};
    info.format = format;
    // Empty when libsndfile has no entry for the word; callers pass the major format and the
    // subtype separately.
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || !info.name)
        return {};
    return info.name;
}

// The short name of a format word (major format | subtype), see SndfileFormatNames::shortName.
std::string ShortFormatName(int format, const std::string& container)
{
    const int major = format & SF_FORMAT_TYPEMASK;
    const int sub = format & SF_FORMAT_SUBMASK;
    switch (major) {
    case SF_FORMAT_FLAC: return "FLAC";
    case SF_FORMAT_OGG:
        if (sub == SF_FORMAT_VORBIS)
            return "Ogg Vorbis";
        if (sub == SF_FORMAT_OPUS)
            return "Ogg Opus";
        return "Ogg";
    case SF_FORMAT_MPEG:
        if (sub == SF_FORMAT_MPEG_LAYER_III)
            return "MP3";
        if (sub == SF_FORMAT_MPEG_LAYER_II)
            return "MP2";
        if (sub == SF_FORMAT_MPEG_LAYER_I)
            return "MP1";
        return "MPEG";
    case SF_FORMAT_AIFF: return "AIFF";
    case SF_FORMAT_CAF: return "CAF";
    case SF_FORMAT_W64: return "W64";
    case SF_FORMAT_RF64: return "RF64";
    case SF_FORMAT_AU: return "AU";
    default: break;
    }
    // "MAT5 (GNU Octave 2.1 / Matlab 5.0)" -> "MAT5"
    const size_t cut = container.find(" (");
    // A container name without an explanation is returned whole, and an empty one stays empty.
    return cut == std::string::npos ? container : container.substr(0, cut);
}

// The frames libmpg123 decodes from the MPEG audio file at path, with the decoder settings
// libsndfile uses (gapless, so a LAME header's delay and padding are left out): its scan of every
// frame header, which decodes nothing. -1 when it cannot tell.
int64_t MpegFrames(const std::string& path)
{
    // Any failure gives -1; once the handle exists, it is closed and deleted on both outcomes.
    if (mpg123_init() != MPG123_OK)
        return -1;
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle)
        return -1;
    mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 1.0);
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_GAPLESS | MPG123_QUIET, 1.0);
#if MPG123_API_VERSION >= 45
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_NO_FRANKENSTEIN, 1.0);
#endif
    int64_t frames = -1;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    // The length is read only after mpg123_scan has walked every frame header, so it is the
    // scanned count, not an estimate.
    if (mpg123_open(handle, path.c_str()) == MPG123_OK &&
        mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK && mpg123_scan(handle) == MPG123_OK) {
        const off_t length = mpg123_length(handle);
        if (length >= 0)
            frames = length;
    }
    mpg123_close(handle);
    mpg123_delete(handle);
    return frames;
}

} // namespace

SndfileReader::~SndfileReader()
{
    // The descriptor is closed here rather than by sf_close, since Restart opens libsndfile with
    // close_desc false.
    if (file)
        sf_close(reinterpret_cast<SNDFILE*>(file));
    if (fd >= 0)
        close(fd);
}

bool SndfileReader::Restart(std::string& reason)
{
    if (file)
        sf_close(reinterpret_cast<SNDFILE*>(file));
    file = nullptr;
    nPosition = 0;
    SF_INFO info{};
    // Rewinds first because earlier decoding has moved the descriptor's offset; a failed rewind
    // leaves file null and reports libsndfile's last error.
    if (lseek(fd, 0, SEEK_SET) == 0) {
        StderrSilencer silencer; // libmpg123 reports damaged MP3 frames on standard error
        file = reinterpret_cast<sf_private_tag*>(sf_open_fd(fd, SFM_READ, &info, SF_FALSE));
    }
    if (!file) {
        reason = sf_strerror(nullptr);
        return false;
    }
    // Only the first successful open records the format and counts, so a reopen after a failed
    // seek keeps nFrames as Open trimmed it.
    if (nFormat == 0) {
        nFormat = info.format;
        nChannels = info.channels;
        nSampleRate = info.samplerate;
        nFrames = info.frames;
        bSeeks = info.seekable && SeeksAreExact(info.format);
    }
    return true;
}

std::unique_ptr<SndfileReader> SndfileReader::Open(const std::string& path, Refusal& refusal, std::string& reason)
{
    refusal = Refusal::None;
    reason.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        refusal = Refusal::NotReadable;
        reason = std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<SndfileReader> reader(new SndfileReader(fd));
    // A file libsndfile opens but reports with no channels or no sample rate is refused like an
    // unreadable one.
    if (!reader->Restart(reason) || reader->nChannels <= 0 || reader->nSampleRate <= 0) {
        refusal = Refusal::NotReadable;
        if (reason.empty())
            reason = sf_strerror(nullptr);
        return nullptr;
    }
    reader->bMpeg = (reader->nFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
    reader->names.container = FormatName(reader->nFormat & SF_FORMAT_TYPEMASK);
    reader->names.encoding = FormatName(reader->nFormat & SF_FORMAT_SUBMASK);
    reader->names.shortName = ShortFormatName(reader->nFormat, reader->names.container);

    const int64_t claimed = reader->nFrames;
    // A count of 0 or less, or SF_COUNT_MAX, is treated as no count.
    const bool bKnown = claimed > 0 && claimed != SF_COUNT_MAX;
    if (reader->bSeeks && bKnown) {
        reader->nFrames = reader->ReadableFrames(claimed);
        return reader;
    }
    reader->bSeeks = false;
    int64_t frames = bKnown ? claimed : -1;
    // MPEG audio always takes libmpg123's scanned count, even when libsndfile gave one.
    if (reader->bMpeg)
        frames = MpegFrames(path);
    if (frames < 0) {
        // No count to go by: the frames are those that decode, counted now.
        reader->nFrames = kMaxDecodedFrames + 1;
        reader->DecodeUpTo(kMaxDecodedFrames + 1);
        frames = static_cast<int64_t>(reader->values.size());
    }
    // Also refuses a libsndfile or libmpg123 count above the cap before anything is decoded.
    if (frames > kMaxDecodedFrames) {
        refusal = Refusal::TooLong;
        return nullptr;
    }
    reader->nFrames = frames;
    return reader;
}

int32_t SndfileReader::BitsPerSample() const
{
    switch (nFormat & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 8;
    case SF_FORMAT_PCM_16:
        return 16;
    case SF_FORMAT_PCM_24:
        return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 32;
    case SF_FORMAT_DOUBLE:
        return 64;
    default:
        return 0;
    }
}

uint16_t SndfileReader::WaveFormatTag() const
{
    // Signed and unsigned 8-bit PCM both map to the PCM tag; compressed subtypes give 0.
    switch (nFormat & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
        return kWaveTagPcm;
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
        return kWaveTagFloat;
    case SF_FORMAT_ULAW:
        return kWaveTagMuLaw;
    case SF_FORMAT_ALAW:
        return kWaveTagALaw;
    default:
        return 0;
    }
}

int64_t SndfileReader::DecodeNext(int64_t count, float* dest)
{
    if (!file || count <= 0)
        return 0;
    // Clamped so the read fits samples, which is sized for one kReadFrames block of all channels.
    count = std::min(count, kReadFrames);
    samples.resize(static_cast<size_t>(kReadFrames * nChannels));
    std::optional<StderrSilencer> silencer; // libmpg123 reports damaged MP3 frames on standard error
    if (bMpeg)
        silencer.emplace();
    const int64_t got = sf_readf_float(reinterpret_cast<SNDFILE*>(file), samples.data(), count);
    // 0 covers both the end of the stream and an error; callers treat any short count as the end.
    if (got <= 0)
        return 0;
    // The samples as a WAV file's float frames would hold them (this machine's floats are the
    // little-endian IEEE ones such a file stores).
    const FrameLayout layout{SampleKind::Float32, nChannels, 4};
    FrameValues(layout, reinterpret_cast<const uint8_t*>(samples.data()), int64_t{4} * nChannels, got, dest);
    // Each frame's value is divided by 32768 into the stored form, so a value of 16384 is kept as
    // 0.5.
    for (int64_t i = 0; i < got; ++i)
        dest[i] /= 32768.0f;
    return got;
}

bool SndfileReader::CanReadFrame(int64_t frame)
{
    std::string reason;
    if (!file && !Restart(reason))
        return false;
    float value = 0.0f;
    // sf_seek returns the frame it reached, so any other answer, or a failed one-frame decode,
    // counts as unreadable.
    const bool ok = sf_seek(reinterpret_cast<SNDFILE*>(file), frame, SEEK_SET) == frame && DecodeNext(1, &value) == 1;
    if (ok)
        nPosition = frame + 1;
    else
        Restart(reason); // a failed seek may leave the decoder unusable
    return ok;
}

int64_t SndfileReader::ReadableFrames(int64_t claimed)
{
    // A file cut short (a FLAC file's header still counts the frames it had) reads up to its cut.
    // The readable frames are found by halving: frame lo can be read, frame hi cannot.
    if (CanReadFrame(claimed - 1))
        return claimed;
    // A file whose first frame cannot be read has no frames. With claimed 1000 and frames 0..599
    // readable, halving from lo 0, hi 999 (499 reads, 749 fails, ...) ends at lo 599, hi 600 and
    // returns 600 after ten probes.
    if (!CanReadFrame(0))
        return 0;
    int64_t lo = 0;
    int64_t hi = claimed - 1;
    while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        (CanReadFrame(mid) ? lo : hi) = mid;
    }
    return lo + 1;
}

bool SndfileReader::DecodeUpTo(int64_t end)
{
    // Never decodes past nFrames, the count Open settled on.
    end = std::min(end, nFrames);
    while (static_cast<int64_t>(values.size()) < end && !bStreamEnded) {
        const auto held = static_cast<int64_t>(values.size());
        const int64_t want = std::min(kReadFrames, end - held);
        values.resize(static_cast<size_t>(held + want));
        const int64_t got = DecodeNext(want, values.data() + held);
        // A short read marks the stream ended and drops the unfilled tail, so later calls stop at
        // once. With nFrames 10000 and 9000 decodable, the blocks asked are 4096, 4096, then 1808,
        // of which 808 arrive.
        if (got < want) {
            values.resize(static_cast<size_t>(held + got));
            bStreamEnded = true;
        }
    }
    return static_cast<int64_t>(values.size()) >= end;
}

void SndfileReader::ReadSeeking(int64_t lo, int64_t hi, float* dest)
{
    // Consecutive blocks continue from where the decoder stopped, without a seek.
    if (nPosition != lo) {
        if (!file || sf_seek(reinterpret_cast<SNDFILE*>(file), lo, SEEK_SET) != lo) {
            std::string reason;
            Restart(reason); // a failed seek may leave the decoder unusable
            // The block is left as the caller zeroed it; Restart sets nPosition to 0.
            return;
        }
        nPosition = lo;
    }
    for (int64_t frame = lo; frame < hi;) {
        const int64_t got = DecodeNext(hi - frame, dest + (frame - lo));
        if (got <= 0) {
            // An unknown position forces a seek on the next call.
            nPosition = -1;
            return;
        }
        frame += got;
        nPosition = frame;
    }
}

void SndfileReader::ReadValueBytes(int64_t first, int64_t count, uint8_t* dest)
{
    if (count <= 0)
        return;
    // Zeroing first leaves frames outside [0, Frames()), and frames the decoder does not deliver,
    // at zero.
    std::memset(dest, 0, static_cast<size_t>(count * 4));
    const int64_t lo = std::max<int64_t>(first, 0);
    const int64_t hi = std::min<int64_t>(first + count, nFrames);
    if (lo >= hi)
        return;
    // The values are written where the caller's frames lie; dest need not be aligned for floats.
    std::vector<float> block(static_cast<size_t>(std::min<int64_t>(hi - lo, kReadFrames)));
    for (int64_t frame = lo; frame < hi;) {
        const int64_t n = std::min<int64_t>(hi - frame, kReadFrames);
        // Zeroed again for each block, since ReadSeeking or the copy may fill only part of it.
        std::fill(block.begin(), block.end(), 0.0f);
        if (bSeeks) {
            ReadSeeking(frame, frame + n, block.data());
        } else {
            DecodeUpTo(frame + n);
            // How many of this block's frames the cache holds, clamped to 0..n when decoding ended
            // early.
            const int64_t held = std::clamp<int64_t>(static_cast<int64_t>(values.size()) - frame, 0, n);
            if (held > 0)
                std::copy_n(values.begin() + frame, held, block.begin());
        }
        // Offset from first, not lo: with first -2, count 5 and 10 frames, frames 0..2 go to bytes
        // 8..19 and bytes 0..7 stay zero.
        uint8_t* out = dest + (frame - first) * 4;
        for (int64_t i = 0; i < n; ++i) {
            uint32_t bits;
            // The float's bits go through memcpy and WriteLE32, so the bytes come out
            // little-endian whatever the host's byte order.
            std::memcpy(&bits, &block[static_cast<size_t>(i)], 4);
            WriteLE32(out + 4 * i, bits);
        }
        frame += n;
    }
}
