/*
 * Makes encoded WAVE fixtures and the samples they should decode to. A per-channel tone with noise
 * is written as 16-bit PCM, then sox encodes it. For MP3, sox encodes it to a raw stream that
 * WrapMp3 places in a WAVE file. FindDataChunk then locates the coded bytes. The reference comes
 * from sox decoding to raw 16-bit samples for mu-law and A-law, and from libsndfile for the rest.
 * Every failure adds a test failure and returns a fixture with an empty path.
 */
#include "support_encoded.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <sndfile.h>

void PrintTo(const EncodedCase& c, std::ostream* os) { *os << c.name; }

// The list is built once, on first call, and returned by reference.
const std::vector<EncodedCase>& EncodedCases()
{
    static const std::vector<EncodedCase> cases = {
        {"MuLawMono", "u-law", 1, false},       {"MuLawStereo", "u-law", 2, false},
        {"MuLaw3chExtensible", "u-law", 3, true}, {"ALawMono", "a-law", 1, false},
        {"ALawStereo", "a-law", 2, false},       {"ALaw3chExtensible", "a-law", 3, true},
        {"ImaAdpcmMono", "ima-adpcm", 1, false}, {"ImaAdpcmStereo", "ima-adpcm", 2, false},
        {"MsAdpcmMono", "ms-adpcm", 1, false},   {"MsAdpcmStereo", "ms-adpcm", 2, false},
        {"Gsm610Mono", "gsm-full-rate", 1, false}, {"Mp3Mono", "mp3", 1, false},
        {"Mp3Stereo", "mp3", 2, false},
    };
    return cases;
}

namespace {

// Runs sox through the shell with its error output discarded. It succeeds only when the command's
// status is 0.
bool Sox(const std::string& args)
{
    const std::string command = "sox " + args + " 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// The quotes keep a path with spaces as one shell argument.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The noise generator restarts from the same seed on each call, so a given channel count always
// gives the same samples. For example, channel 1 is a 550 Hz tone at 8000 Hz.
std::vector<int16_t> SourceSamples(int channels)
{
    std::vector<int16_t> out;
    uint32_t noise = 12345;
    const double pi = 4.0 * std::atan(1.0);
    for (int32_t f = 0; f < kEncodedSourceFrames; ++f)
        for (int c = 0; c < channels; ++c) {
            noise = noise * 1103515245u + 12345u;
            // Takes 15 bits of the generator, 0 to 32767, and maps them to at most ±0.025. With
            // the tone's 0.4, that keeps x well inside ±1 before scaling to 16 bits.
            const double n = (static_cast<double>(noise >> 16 & 0x7FFF) / 32768.0 - 0.5) * 0.05;
            const double x = 0.4 * std::sin(2.0 * pi * (300.0 + 250.0 * c) * f / 8000.0) + n;
            out.push_back(static_cast<int16_t>(std::lround(x * 32767.0)));
        }
    return out;
}

// An MPEG layer III stream in a WAVE file: the 30-byte MPEGLAYER3WAVEFORMAT record, a "fact"
// chunk with the frames of sound, the stream as the data.
Bytes WrapMp3(const Bytes& stream, uint16_t channels, uint32_t frames)
{
    // 0x55 is the WAVE format tag for MPEG layer III. The twelve bytes that follow (2 + 4 + 2 + 2
    // + 2) match cbSize and bring the record to 30 bytes.
    Bytes fmt = FmtPayload(0x55, channels, 8000, 1, 0);
    AppendLE16(fmt, 12);     // cbSize
    AppendLE16(fmt, 1);      // wID: MPEG
    AppendLE32(fmt, 2);      // fdwFlags: no padding
    AppendLE16(fmt, 0x68);   // nBlockSize
    AppendLE16(fmt, 1);      // nFramesPerBlock
    AppendLE16(fmt, 1393);   // nCodecDelay
    Bytes fact;
    AppendLE32(fact, frames);
    Bytes body = Chunk("fmt ", fmt);
    Append(body, Chunk("fact", fact));
    Append(body, Chunk("data", stream));
    return Riff("WAVE", body);
}

} // namespace

// Walks the chunks after the 12-byte RIFF header. Each chunk has a 4-byte id and a little-endian
// 32-bit size, padded to an even length. For example, a 16-byte "fmt " chunk at 12 puts the next
// header at 36, so the data starts at 44.
void FindDataChunk(const Bytes& file, uint64_t& offset, uint32_t& size)
{
    offset = 0;
    size = 0;
    // Stops once a whole chunk header no longer fits. The data chunk's size is returned as
    // written, even if it runs past the file.
    for (uint64_t at = 12; at + 8 <= file.size();) {
        const uint32_t n = uint32_t{file[at + 4]} | uint32_t{file[at + 5]} << 8 | uint32_t{file[at + 6]} << 16 |
                           uint32_t{file[at + 7]} << 24;
        if (std::memcmp(file.data() + at, "data", 4) == 0) {
            offset = at + 8;
            size = n;
            return;
        }
        // An odd-sized chunk is followed by one pad byte.
        at += 8 + n + (n & 1);
    }
}

// Frame f's channels sit at f * channels onward, so f must be below the reference's frame count.
float ReferenceFrameValue(const std::vector<int16_t>& reference, int32_t channels, int64_t f)
{
    double sum = 0.0;
    for (int32_t c = 0; c < channels; ++c)
        sum += reference[static_cast<size_t>(f * channels + c)];
    return static_cast<float>(sum / channels);
}

EncodedFixture MakeEncodedFixture(const EncodedCase& c, const TempDir& dir, const std::string& name)
{
    EncodedFixture fx;
    fx.nChannels = c.nChannels;
    const std::string source = dir.File(name + ".source.wav");
    WriteWholeFile(source, Pcm16File(SourceSamples(c.nChannels), c.nChannels, 8000));
    const std::string path = dir.File(name);
    // mu-law and A-law take their reference from sox's own decoding. The other encodings take it
    // from libsndfile.
    const bool g711 = std::strcmp(c.encoding, "u-law") == 0 || std::strcmp(c.encoding, "a-law") == 0;

    if (std::strcmp(c.encoding, "mp3") == 0) {
        const std::string mp3 = dir.File(name + ".mp3");
        if (!Sox(Quoted(source) + " -C 64 " + Quoted(mp3))) {
            ADD_FAILURE() << "sox cannot encode MP3";
            return fx;
        }
        // The fact chunk gets the source's 4000 frames, whatever length the MP3 stream has.
        WriteWholeFile(path, WrapMp3(ReadWholeFile(mp3), c.nChannels, kEncodedSourceFrames));
    } else if (!Sox(Quoted(source) + " -e " + c.encoding + " " + Quoted(path))) {
        ADD_FAILURE() << "sox cannot encode " << c.encoding;
        return fx;
    }
    Bytes bytes = ReadWholeFile(path);
    FindDataChunk(bytes, fx.nDataOffset, fx.nDataSize);

    if (g711) {
        // sox's own decoding of the file it wrote.
        const std::string raw = dir.File(name + ".raw");
        if (!Sox(Quoted(path) + " -t raw -e signed-integer -b 16 -L " + Quoted(raw))) {
            ADD_FAILURE() << "sox cannot decode " << path;
            return fx;
        }
        const Bytes r = ReadWholeFile(raw);
        // Two bytes per sample; an odd trailing byte would be dropped.
        fx.reference.resize(r.size() / 2);
        std::memcpy(fx.reference.data(), r.data(), fx.reference.size() * 2);
        fx.nFrames = static_cast<int64_t>(fx.reference.size()) / c.nChannels;
        if (c.bExtensible) {
            // The same coded bytes behind an extensible record whose sub-format names the encoding.
            const uint16_t tag = std::strcmp(c.encoding, "u-law") == 0 ? 7 : 6;
            Bytes body = Chunk("fmt ", ExtensibleFmtPayload(c.nChannels, 8000, c.nChannels, 8, tag));
            Append(body, Chunk("data", Bytes(bytes.begin() + static_cast<ptrdiff_t>(fx.nDataOffset),
                                             bytes.begin() + static_cast<ptrdiff_t>(fx.nDataOffset + fx.nDataSize))));
            bytes = Riff("WAVE", body);
            WriteWholeFile(path, bytes);
            // The rebuilt file has its own layout, so the data chunk is found again. The reference
            // still holds, since the coded bytes are unchanged.
            FindDataChunk(bytes, fx.nDataOffset, fx.nDataSize);
        }
    } else {
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        // A file that opens with the wrong channel count also counts as unreadable.
        if (!file || info.channels != c.nChannels) {
            if (file)
                sf_close(file);
            ADD_FAILURE() << "libsndfile cannot read " << path;
            return fx;
        }
        fx.reference.assign(static_cast<size_t>(info.frames * info.channels), 0);
        const sf_count_t got = sf_readf_short(file, fx.reference.data(), info.frames);
        sf_close(file);
        // libsndfile may return fewer frames than the header announced, so the buffer shrinks to
        // what was read.
        fx.reference.resize(static_cast<size_t>(got * info.channels));
        // The fact chunk sox writes counts the source's frames; the last block is padded.
        fx.nFrames = std::min<int64_t>(got, kEncodedSourceFrames);
    }
    // The path is set only on success, so an empty path marks a failed fixture.
    fx.path = path;
    return fx;
}
