/*
 * Checks what a wave object reports after opening some bytes against a separate reading of the
 * same bytes: the chunk records, the format record, the frame count, the window bytes, the
 * spectrum and its extremes, and the decoded values. CheckOpened runs after each accepted open and
 * sets kind, channels and sampleBytes. For the block-compressed tags it also has DecodeWhole
 * decode the file through libsndfile into decoded, codedFrames, samplesPerBlock and intact. Value,
 * Sample and CodedFrame then give the expected values and frame bytes that CheckWindow,
 * CheckSpectrum and CheckDecode compare with. Every check reports only through Set, so the first
 * failure in err is kept.
 */
#include "wav_harness_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <sndfile.h>

#include "sound/stderr_silencer.h"

namespace {

// Keeps the first failure: once err holds a message, later calls leave it as it is.
void Set(std::string& err, const std::string& what)
{
    if (err.empty())
        err = what;
}

// Little-endian reads; the caller must make sure that 2 (or 4) bytes are readable at p. For
// example, the bytes 10 00 00 00 read as 16.
uint16_t LE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t LE32(const uint8_t* p) { return uint32_t{LE16(p)} | (uint32_t{LE16(p + 2)} << 16); }

// The chunk whose data starts at off carries the id and the size the record claims.
bool Labelled(const std::vector<uint8_t>& b, const ChunkInfo& ck, const char* id)
{
    // Requires at least 8 bytes before the data offset, so the id and the size field both lie
    // inside the file. For example, a chunk whose data starts at 20 has its id at 12 and its size
    // at 16.
    return ck.dwDataOffset >= 8 && ck.dwDataOffset <= b.size() &&
           std::memcmp(b.data() + ck.dwDataOffset - 8, id, 4) == 0 &&
           LE32(b.data() + ck.dwDataOffset - 4) == ck.cksize;
}

// NaN counts as 0; any other value is clamped to ±1024 and put on the 16-bit scale. For example,
// 0.5 gives 16384 and 2000 gives 1024 × 32768.
double Scaled(double v)
{
    if (std::isnan(v))
        return 0.0;
    return std::clamp(v, -1024.0, 1024.0) * 32768.0;
}

// The last 14 bytes of the sub-format GUID of the PCM and float extensible formats.
constexpr uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Pi rounded to float and then held as a double, so the phase-step limit is the value a float
// computation holds.
const double kPiF = static_cast<float>(4.0 * std::atan(1.0));

} // namespace

void Model::CheckOpened(std::string& err)
{
    const std::vector<uint8_t>& b = *bytes;
    const uint64_t size = b.size();
    const ChunkInfo& riff = wave->Riff();
    const ChunkInfo& fmt = wave->Format();
    const ChunkInfo& data = wave->GetDataChunk();
    // The RIFF chunk may claim more than the file holds (a file cut short, or sizes never filled
    // in): its contents end where the file ends. The data chunk may claim more than the file holds
    // too (whatever the RIFF chunk says); no other chunk may run past its parent.
    const uint64_t riffEnd = std::min<uint64_t>(uint64_t{riff.dwDataOffset} + riff.cksize, size);
    // cksize must be at least 4 and those 4 bytes must be in the file, so that the "WAVE" id can
    // be read.
    if (!Labelled(b, riff, "RIFF") || riff.cksize < 4 || uint64_t{riff.dwDataOffset} + 4 > size ||
        std::memcmp(b.data() + riff.dwDataOffset, "WAVE", 4) != 0)
        return Set(err, "the RIFF record is not a RIFF WAVE chunk of the file");
    // The format data must be even, must come at least 12 bytes after the RIFF data (the "WAVE" id
    // and one chunk header), must lie within riffEnd, and must hold the 16-byte base record.
    if (!Labelled(b, fmt, "fmt ") || fmt.dwDataOffset % 2 || fmt.dwDataOffset < riff.dwDataOffset + 12 ||
        uint64_t{fmt.dwDataOffset} + fmt.cksize > riffEnd || fmt.cksize < 16)
        return Set(err, "the format record is not a format chunk inside the RIFF chunk");
    const uint64_t dataEnd = uint64_t{data.dwDataOffset} + data.cksize;
    // Lets a data chunk run past the RIFF end only when it also runs past the file. For example,
    // with a 100-byte file and data at 44 claiming 1000 bytes, dataEnd is 1044, so dataCut is true
    // and the chunk passes.
    const bool dataCut = dataEnd > size;
    // Labelled is tested first, so dwDataOffset is at least 8 when 8 is subtracted. The data
    // chunk's header must start after the end of the format data.
    if (!Labelled(b, data, "data") || data.dwDataOffset % 2 ||
        data.dwDataOffset - 8 < uint64_t{fmt.dwDataOffset} + fmt.cksize || (dataEnd > riffEnd && !dataCut))
        return Set(err, "the data record is not a data chunk after the format inside the RIFF chunk");

    // A format chunk shorter than the record is zero-padded, so a 16-byte chunk must match a
    // record whose later fields are zero.
    uint8_t record[sizeof(WaveFormatEx)] = {};
    std::memcpy(record, b.data() + fmt.dwDataOffset, std::min<size_t>(fmt.cksize, sizeof record));
    const WaveFormatEx& f = wave->GetFormat();
    if (std::memcmp(record, &f, sizeof record) != 0)
        return Set(err, "the format record differs from the file's bytes");
    if (f.nBlockAlign == 0)
        return Set(err, "accepted with nBlockAlign 0");
    // The synthesised file carries the rate and twice the rate in 32-bit fields.
    if (f.nSamplesPerSec == 0 || f.nSamplesPerSec > 0x7FFFFFFFu)
        return Set(err, "accepted a sample rate that a synthesised file cannot carry");
    decoded.clear();
    // These four tags are decoded by libsndfile into 16-bit samples, so each channel takes 2 bytes
    // per frame.
    if (f.wFormatTag == 0x02 || f.wFormatTag == 0x11 || f.wFormatTag == 0x31 || f.wFormatTag == 0x55) {
        kind = Kind::Coded;
        channels = f.nChannels;
        sampleBytes = 2;
        if (!DecodeWhole(err))
            return;
        // The reader's count must be the decoder's frame count, capped at INT32_MAX.
        if (wave->GetSampleCount() != std::min<int64_t>(codedFrames, INT32_MAX))
            return Set(err, "the frame count of a block-compressed file is not the decoder's");
        return;
    }
    // Counts the data bytes up to the end of the file. For example, with cksize 1000, data at 44,
    // a 144-byte file and nBlockAlign 4, there are 100 bytes and 25 frames.
    const uint64_t dataBytes = std::min<uint64_t>(data.cksize, size - data.dwDataOffset);
    const int64_t frames = std::min<int64_t>(static_cast<int64_t>(dataBytes / f.nBlockAlign), INT32_MAX);
    if (wave->GetSampleCount() != frames)
        return Set(err, "the frame count is not the data size (up to the end of the file) over nBlockAlign");

    uint16_t tag = f.wFormatTag;
    if (tag == 0xFFFE) {
        // In the extensible record the sub-format starts 24 bytes into the format data. Its first
        // two bytes give the tag only when the chunk holds 40 bytes and the other 14 bytes match
        // kGuidTail; otherwise the tag is 0 and the kind is None.
        const uint8_t* sub = b.data() + fmt.dwDataOffset + 24;
        tag = fmt.cksize >= 40 && std::memcmp(sub + 2, kGuidTail, sizeof kGuidTail) == 0 ? LE16(sub) : 0;
    }
    const int bits = f.wBitsPerSample;
    kind = Kind::None;
    if (tag == 1)
        kind = bits == 8 ? Kind::U8 : bits == 16 ? Kind::I16 : bits == 24 ? Kind::I24 : bits == 32 ? Kind::I32 : Kind::None;
    else if (tag == 3)
        kind = bits == 32 ? Kind::F32 : bits == 64 ? Kind::F64 : Kind::None;
    else if (tag == 6 || tag == 7)
        kind = bits != 8 ? Kind::None : tag == 6 ? Kind::ALaw : Kind::MuLaw;
    channels = f.nChannels;
    sampleBytes = bits / 8;
    // Each frame's samples must fit inside its block. For example, 2 channels of 16 bits need an
    // nBlockAlign of at least 4.
    if (kind == Kind::None || channels == 0 || int64_t{channels} * sampleBytes > f.nBlockAlign)
        return Set(err, "accepted a format the tool cannot decode");
}

// Gives one channel's sample on the 16-bit scale, by the kind that CheckOpened chose.
double Model::Sample(const uint8_t* frame, int c) const
{
    const uint8_t* p = frame + c * sampleBytes;
    switch (kind) {
    // Unsigned 8-bit with 128 as zero: the byte 0 gives -32768 and 255 gives 32512.
    case Kind::U8: return (p[0] - 128) * 256;
    case Kind::I16: return static_cast<int16_t>(LE16(p));
    // Sign-extends the 24 bits by shifting left 8 and then arithmetically right 8. For example,
    // 0x7FFFFF gives about 32767.996.
    case Kind::I24: return (static_cast<int32_t>((uint32_t{LE16(p)} | (uint32_t{p[2]} << 16)) << 8) >> 8) / 256.0;
    case Kind::I32: return static_cast<int32_t>(LE32(p)) / 65536.0;
    case Kind::F32: {
        float v;
        const uint32_t u = LE32(p);
        std::memcpy(&v, &u, 4);
        return Scaled(v);
    }
    case Kind::F64: {
        double v;
        const uint64_t u = uint64_t{LE32(p)} | (uint64_t{LE32(p + 4)} << 32);
        std::memcpy(&v, &u, 8);
        return Scaled(v);
    }
    case Kind::MuLaw: {
        // G.711: the complement holds sign, segment (3 bits), step (4 bits); the step's value is
        // read off the segment's interval of the 14-bit range.
        const int u = ~p[0] & 0xFF, seg = (u >> 4) & 7, step = u & 15;
        // For example, the byte 0xFF gives u 0, segment 0, step 0 and (33 << 2) - 132 = 0. The
        // byte 0x00 gives segment 7, step 15 and -((63 << 9) - 132) = -32124.
        const int magnitude = ((2 * step + 33) << (seg + 2)) - 132;
        return (u & 0x80) ? -magnitude : magnitude;
    }
    case Kind::ALaw: {
        const int a = p[0] ^ 0x55, seg = (a >> 4) & 7, step = a & 15;
        // The bytes are XORed with 0x55 and a set top bit means positive. For example, 0x55 gives
        // segment 0, step 0, magnitude 8 and -8, while 0xD5 gives +8.
        const int magnitude = seg == 0 ? 16 * step + 8 : (16 * step + 264) << (seg - 1);
        return (a & 0x80) ? magnitude : -magnitude;
    }
    case Kind::Coded: return static_cast<int16_t>(LE16(p));
    case Kind::None: break;
    }
    return 0.0;
}

// Gives the expected value of frame pos + n: 0 outside [0, count), otherwise the mean of the
// channels' samples, rounded to float.
float Model::Value(int64_t pos, int64_t n) const
{
    const int64_t frame = pos + n;
    if (frame < 0 || frame >= wave->GetSampleCount())
        return 0.0f;
    const uint8_t* p = kind == Kind::Coded ? CodedFrame(frame)
                                           : bytes->data() + wave->GetDataChunk().dwDataOffset +
                                                 frame * wave->GetFormat().nBlockAlign;
    double sum = 0.0;
    for (int c = 0; c < channels; ++c)
        sum += Sample(p, c);
    return static_cast<float>(sum / channels);
}

void Model::CheckWindow(std::string& err) const
{
    // Checks nothing when there is no window, the length is not positive, or the file is closed.
    const int64_t len = wave->GetWindowLength();
    const uint8_t* w = wave->GetWindowData();
    if (!w || len <= 0 || !wave->IsOpen())
        return;
    const int64_t b = FrameBytes();
    if (len * b > kMaxWindowBytes)
        return Set(err, "the window exceeds the largest window");
    // The window starts at centre - len / 2. For example, len 4 with centre 1 covers frames -1 to
    // 2, and frame -1 must be all zero bytes.
    const int64_t start = int64_t{wave->GetWindowCentre()} - len / 2;
    const int64_t count = wave->GetSampleCount();
    const uint8_t* data = bytes->data() + wave->GetDataChunk().dwDataOffset;
    for (int64_t i = 0; i < len; ++i) {
        const int64_t frame = start + i;
        const uint8_t* got = w + i * b;
        if (frame < 0 || frame >= count) {
            for (int64_t k = 0; k < b; ++k)
                if (got[k] != 0)
                    return Set(err, "a window byte outside the data is not zero");
        } else if (kind == Kind::Coded) {
            if (!std::equal(got, got + b, CodedFrame(frame)))
                return Set(err, "a window frame differs from the decoded frame");
        } else if (!std::equal(got, got + b, data + frame * b)) { // not memcmp: the fuzzer traces those
            return Set(err, "a window frame differs from the file's frame");
        }
    }
}

void Model::CheckWindowAfterAnalysis(int N, std::string& err) const
{
    // Only even lengths of 2 or more are judged here: the analysis must leave a window of N frames
    // when N frames fit in kMaxWindowBytes, and none (length 0) when they do not.
    if (N >= 2 && N % 2 == 0) {
        const bool fits = int64_t{N} * FrameBytes() <= kMaxWindowBytes;
        if (fits != (wave->GetWindowData() != nullptr) || wave->GetWindowLength() != (fits ? N : 0))
            return Set(err, "the analysis left a window of the wrong length");
    }
    CheckWindow(err);
}

void Model::CheckSpectrum(int N, int32_t pos, std::string& err) const
{
    const float amax = wave->fMaxAmplitude, pmax = wave->fMaxPhase, pmin = wave->fMinPhase;
    if (!std::isfinite(amax) || !std::isfinite(pmax) || !std::isfinite(pmin))
        return Set(err, "an extreme is not finite");
    // Written with negations so that a NaN fails each comparison as well.
    if (!(amax >= 1e-30f) || !(pmin < pmax) || !(pmin <= 0.0f) || !(pmax >= 0.0f))
        return Set(err, "the extremes are out of order: N " + std::to_string(N) + ", max amplitude " +
                            std::to_string(amax) + ", phase " + std::to_string(pmin) + " .. " +
                            std::to_string(pmax));
    const SpectrumBin* S = wave->Spectrum;
    const int bins = N / 2;
    float amp = 0.0f, hi = 0.0f, lo = 0.0f;
    for (int k = 0; k < bins; ++k) {
        if (!std::isfinite(S[k].fAmplitude) || !std::isfinite(S[k].fPhase) || S[k].fAmplitude < 0.0f)
            return Set(err, "a bin is not finite");
        amp = std::max(amp, S[k].fAmplitude);
        hi = std::max(hi, S[k].fPhase);
        lo = std::min(lo, S[k].fPhase);
        // Neighbouring bins may not differ in phase by more than pi.
        if (k > 0 && std::fabs(double{S[k].fPhase} - S[k - 1].fPhase) > kPiF)
            return Set(err, "a phase step exceeds pi");
    }
    // hi and lo start at 0, so pmin is compared only when some phase is negative. The amplitude
    // maximum is floored at 1e-30, as in the reset extremes.
    if (bins > 0 && (S[0].fPhase != 0.0f || amax != std::max(amp, 1e-30f) || pmax != hi ||
                     (lo < 0.0f && pmin != lo)))
        return Set(err, "the extremes are not those of the bins");

    // Only powers of four from 16 up count as supported: 16, 64, 256, 1024, 4096, 16384 and 65536.
    // Lengths such as 128, 6, 2 and 0 are not checked against the sum.
    const bool supported = N >= 16 && (N & (N - 1)) == 0 && (__builtin_ctz(N) % 2 == 0);
    if (!supported || !wave->IsOpen())
        return;
    // Bin 0 is the sum of the values: a tree of single-precision sums, each rounding at most
    // half a unit of the running magnitude.
    double sum = 0.0, magnitude = 0.0;
    for (int n = 0; n < N; ++n) {
        const double v = Value(pos, n);
        sum += v;
        magnitude += std::fabs(v);
    }
    // For example, N 1024 gives ctz 10, so the tolerance is 12 × magnitude × 2^-23 plus 1e-3.
    const double tolerance = (__builtin_ctz(N) + 2) * magnitude * std::ldexp(1.0, -23) + 1e-3;
    // Compares the absolute sum, because the bin holds a magnitude.
    if (std::fabs(std::fabs(sum) - S[0].fAmplitude) > tolerance)
        Set(err, "bin 0 is not the sum of the window's values");
}

void Model::CheckSetWindowLength(int32_t n, int32_t oldLength, bool result, std::string& err) const
{
    // Lengths below 2, odd lengths, and any length on a closed file must return false and leave
    // the length unchanged.
    const bool refused = n < 2 || !wave->IsOpen() || n % 2 != 0;
    if (refused) {
        if (result || wave->GetWindowLength() != oldLength)
            Set(err, "a refused window length changed the window");
        return;
    }
    if (n == oldLength) {
        if (!result)
            Set(err, "the current window length was refused");
        return;
    }
    // A new even length succeeds exactly when its frames fit in kMaxWindowBytes; a failure leaves
    // no window and length 0.
    const bool fits = int64_t{n} * FrameBytes() <= kMaxWindowBytes;
    if (result != fits || (wave->GetWindowData() != nullptr) != fits || wave->GetWindowLength() != (fits ? n : 0))
        return Set(err, "the window length result or the window left is wrong");
    CheckWindow(err);
}

void Model::CheckPosit(int32_t centre, int32_t state, std::string& err) const
{
    const int64_t half = wave->GetWindowLength() / 2;
    const int64_t start = int64_t{centre} - half, end = int64_t{centre} + half;
    // End is tested first, so a window past both edges expects 1. For example, count 10, length 8
    // and centre 2 give start -2 and end 6, which expects -1.
    const int32_t expected = end >= wave->GetSampleCount() ? 1 : start < 0 ? -1 : 0;
    if (state != expected || wave->GetWindowCentre() != centre)
        return Set(err, "PositWindow's state or stored centre is wrong");
    CheckWindow(err);
}

void Model::CheckDecode(int32_t pos, int32_t count, std::string& err) const
{
    if (count <= 0)
        return;
    // Reused between calls. Each entry is preset to 1 + 1i, so an entry the decoder never writes
    // shows up as a mismatch.
    static std::vector<FFTComplex> got;
    got.assign(static_cast<size_t>(count), FFTComplex{1.0f, 1.0f});
    wave->DecodeWindowValues(pos, count, got.data());
    for (int32_t n = 0; n < count; ++n) {
        // A closed object must give zeros.
        const float want = wave->IsOpen() ? Value(pos, n) : 0.0f;
        if (got[n].re != want || got[n].im != 0.0f)
            return Set(err, "a decoded value differs from the file's value");
    }
}

int64_t Model::FrameBytes() const
{
    // Coded frames are stored as 16 bits per channel in decoded.
    return kind == Kind::Coded ? 2 * int64_t{channels} : wave->GetFormat().nBlockAlign;
}

const uint8_t* Model::CodedFrame(int64_t frame) const
{
    // 2 × 65535 bytes covers any 16-bit channel count, so every coded frame can point into this
    // silence.
    static const std::vector<uint8_t> silence(2 * 65535, 0);
    const int64_t b = 2 * int64_t{channels};
    // Frames beyond the decoded ones, and frames in a block that is not intact, are expected to
    // read as silence.
    if (frame >= codedFrames || (frame + 1) * b > static_cast<int64_t>(decoded.size()))
        return silence.data();
    if (samplesPerBlock > 0 && !intact[static_cast<size_t>(frame / samplesPerBlock)])
        return silence.data();
    return decoded.data() + frame * b;
}

namespace {

// libsndfile reading a file held in memory.
struct MemoryFile {
    // Refers to a vector that the caller keeps alive for as long as libsndfile reads from it.
    const std::vector<uint8_t>& bytes;
    sf_count_t pos = 0;
};
sf_count_t MemLength(void* u) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(u)->bytes.size()); }
sf_count_t MemSeek(sf_count_t offset, int whence, void* u)
{
    auto* m = static_cast<MemoryFile*>(u);
    // Any other whence counts from 0. A negative result is refused with -1; a position past the
    // end is allowed, and reads from there return 0.
    const sf_count_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? MemLength(u) : 0;
    if (base + offset < 0)
        return -1;
    return m->pos = base + offset;
}
sf_count_t MemRead(void* dest, sf_count_t count, void* u)
{
    auto* m = static_cast<MemoryFile*>(u);
    const sf_count_t size = MemLength(u);
    const sf_count_t n = m->pos >= size ? 0 : std::min(count, size - m->pos);
    if (n > 0)
        std::memcpy(dest, m->bytes.data() + m->pos, static_cast<size_t>(n));
    m->pos += n;
    return n;
}
// Writes nothing, since the file is opened only for reading.
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* u) { return static_cast<MemoryFile*>(u)->pos; }

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

bool Model::DecodeWhole(std::string& err)
{
    const std::vector<uint8_t>& b = *bytes;
    const ChunkInfo& riff = wave->Riff();
    const ChunkInfo& fmt = wave->Format();
    const ChunkInfo& data = wave->GetDataChunk();
    const WaveFormatEx& f = wave->GetFormat();
    const uint64_t riffEnd = std::min<uint64_t>(uint64_t{riff.dwDataOffset} + riff.cksize, b.size());
    // A format chunk over 1024 bytes, or zero channels, counts as refused by the decoder.
    if (fmt.cksize > 1024 || channels == 0) {
        Set(err, "accepted a block-compressed record the decoder refuses");
        return false;
    }
    // The fact chunk: the first chunk of that id after the format that lies inside the RIFF chunk;
    // the search stops at a chunk that runs past it.
    const uint8_t* fact = nullptr;
    // Starts at the even offset after the format data; each step skips the 8-byte header, the size
    // and one pad byte when the size is odd. For example, a 5-byte chunk at 36 leads to 50.
    for (uint64_t at = (uint64_t{fmt.dwDataOffset} + fmt.cksize + 1) & ~uint64_t{1}; at + 8 <= riffEnd;) {
        const uint64_t n = LE32(b.data() + at + 4);
        if (at + 8 + n > riffEnd)
            break;
        if (std::memcmp(b.data() + at, "fact", 4) == 0) {
            // A fact chunk shorter than 4 bytes ends the search and gives no fact.
            if (n >= 4)
                fact = b.data() + at + 8;
            break;
        }
        at += 8 + n + (n & 1);
    }
    // The file the decoder is shown: format, fact, and the data chunk as found.
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    // The RIFF size at bytes 4 to 7 is written once the file is complete.
    Put32(file, fmt.cksize);
    file.insert(file.end(), b.begin() + fmt.dwDataOffset, b.begin() + fmt.dwDataOffset + fmt.cksize);
    // An odd-sized chunk gets a pad byte, so the next chunk starts on an even offset.
    if (fmt.cksize % 2)
        file.push_back(0);
    if (fact) {
        file.insert(file.end(), {'f', 'a', 'c', 't', 4, 0, 0, 0});
        file.insert(file.end(), fact, fact + 4);
    }
    // A data chunk cut short by the end of the file holds the bytes that are there.
    const uint64_t present = data.dwDataOffset >= b.size() ? 0 : std::min<uint64_t>(data.cksize, b.size() - data.dwDataOffset);
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    Put32(file, static_cast<uint32_t>(present));
    file.insert(file.end(), b.begin() + data.dwDataOffset, b.begin() + data.dwDataOffset + static_cast<ptrdiff_t>(present));
    const uint32_t riffSize = static_cast<uint32_t>(file.size() - 8);
    std::memcpy(file.data() + 4, &riffSize, 4);

    StderrSilencer silencer; // libmpg123 reports damaged MP3 frames on standard error
    MemoryFile mem{file};
    SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    SF_INFO info{};
    // The channel count and the rate must agree with what the reader reported.
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &mem);
    if (!sf || info.channels != channels || static_cast<uint32_t>(info.samplerate) != f.nSamplesPerSec) {
        if (sf)
            sf_close(sf);
        Set(err, "accepted a block-compressed file the decoder cannot read");
        return false;
    }
    codedFrames = info.frames;
    // A fact chunk can only lower the frame count.
    if (fact)
        codedFrames = std::min<int64_t>(codedFrames, LE32(fact));
    // Every frame, in order, from the start (no seeking), in reads of 4096 frames: what libsndfile
    // makes of a damaged MPEG stream depends on the read sizes, and the reader reads so too.
    const int64_t wanted = std::min<int64_t>(codedFrames, int64_t{1} << 22);
    // 4096 frames of spare room: got is always below wanted before a read, so a full read of 4096
    // never runs past the buffer.
    std::vector<int16_t> samples(static_cast<size_t>((wanted + 4096) * channels));
    int64_t got = 0;
    while (got < wanted) {
        const sf_count_t n = sf_readf_short(sf, samples.data() + got * channels, 4096);
        if (n <= 0)
            break;
        got += n;
        // A short read is taken as the end of the stream.
        if (n < 4096)
            break;
    }
    got = std::min(got, wanted);
    sf_close(sf);
    // Stored as little-endian 16-bit bytes, the layout that CodedFrame hands to the window
    // comparison.
    decoded.resize(static_cast<size_t>(got * channels * 2));
    for (size_t i = 0; i < static_cast<size_t>(got * channels); ++i) {
        decoded[2 * i] = static_cast<uint8_t>(samples[i]);
        decoded[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(samples[i]) >> 8);
    }

    // Blocks: complete, and with headers an encoder writes.
    const uint16_t tag = f.wFormatTag;
    const int64_t ba = f.nBlockAlign, C = channels;
    // Frames per block come from nBlockAlign. For example, with ba 256 and one channel, tag 0x11
    // gives 2 × 252 + 1 = 505 and tag 0x02 gives 2 + 2 × 249 = 500. Tag 0x55 gives 0, so it has no
    // block check.
    samplesPerBlock = tag == 0x11 ? 2 * (ba - 4 * C) / C + 1 : tag == 0x02 ? 2 + 2 * (ba - 7 * C) / C : tag == 0x31 ? 320 : 0;
    intact.clear();
    if (samplesPerBlock > 0) {
        const int64_t blocks = (codedFrames + samplesPerBlock - 1) / samplesPerBlock;
        for (int64_t k = 0; k < blocks; ++k) {
            const uint64_t at = static_cast<uint64_t>(k * ba);
            // A block is intact only when all of its bytes are present and each channel's header
            // byte passes: at most 88 at 4c + 2 for tag 0x11, below 7 at c for tag 0x02.
            bool ok = at + static_cast<uint64_t>(ba) <= present; // the bytes that are there
            const uint8_t* block = b.data() + data.dwDataOffset + at;
            for (int64_t c = 0; ok && c < C; ++c)
                ok = tag == 0x11 ? block[4 * c + 2] <= 88 : tag == 0x02 ? block[c] < 7 : true;
            intact.push_back(ok);
        }
    }
    return true;
}
