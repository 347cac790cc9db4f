/*
 * Builds fixtures in other containers and codecs, each with per-frame reference values on a 16-bit
 * scale. A 16- or 24-bit PCM WAVE source is converted by sox, which picks the type from the
 * extension. When the case names a libsndfile format, libsndfile converts it instead. Lossless
 * files are measured by sox's decoding to 32-bit integers, and lossy ones by libsndfile reading
 * the converted file. A failed step adds a test failure and returns without a path.
 */
#include "support_formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <sndfile.h>

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

const std::vector<FormatCase>& FormatCases()
{
    static const std::vector<FormatCase> cases = {
        {"FlacMono16", "flac", 1, 16, true, 0},
        {"FlacStereo16", "flac", 2, 16, true, 0},
        {"FlacStereo24", "flac", 2, 24, true, 0},
        {"AiffStereo16", "aiff", 2, 16, true, 0},
        {"AifcMono24", "aifc", 1, 24, true, 0},
        {"CafStereo16", "caf", 2, 16, true, 0},
        {"W64Stereo16", "w64", 2, 16, true, 0},
        {"Rf64Stereo16", "rf64", 2, 16, true, SF_FORMAT_RF64 | SF_FORMAT_PCM_16},
        {"VorbisMono", "ogg", 1, 16, false, 0},
        {"VorbisStereo", "ogg", 2, 16, false, 0},
        {"OpusStereo", "opus", 2, 16, false, SF_FORMAT_OGG | SF_FORMAT_OPUS},
        {"Mp3Mono", "mp3", 1, 16, false, 0},
        {"Mp3Stereo", "mp3", 2, 16, false, 0},
    };
    return cases;
}

bool RunSox(const std::string& args)
{
    const std::string command = "sox " + args + " 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

std::string ShellQuoted(const std::string& path) { return "'" + path + "'"; }

namespace {

// The source: a different tone in each channel plus a little noise, at nBits bits.
Bytes SourceWave(uint16_t channels, uint16_t bits)
{
    const double pi = 4.0 * std::atan(1.0);
    // Only 16 and 24 bits are used; each sample is written as its low bytes, little-endian.
    const int bytes = bits / 8;
    Bytes data;
    uint32_t noise = 4321;
    for (int32_t f = 0; f < kFormatSourceFrames; ++f)
        for (int c = 0; c < channels; ++c) {
            noise = noise * 1103515245u + 12345u;
            const double n = (static_cast<double>(noise >> 16 & 0x7FFF) / 32768.0 - 0.5) * 0.05;
            const double x = 0.4 * std::sin(2.0 * pi * (440.0 + 310.0 * c) * f / kFormatRate) + n;
            // A 24-bit sample is scaled to ±8388607, any other to ±32767. For example, -1 at 24
            // bits is stored as FF FF FF.
            const auto v = static_cast<int32_t>(std::lround(x * (bits == 24 ? 8388607.0 : 32767.0)));
            for (int b = 0; b < bytes; ++b)
                data.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b)));
        }
    // Format tag 1 is integer PCM, with a block of one sample per channel.
    Bytes body = Chunk("fmt ", FmtPayload(1, channels, kFormatRate, static_cast<uint16_t>(channels * bytes), bits));
    Append(body, Chunk("data", data));
    return Riff("WAVE", body);
}

// libsndfile writes the samples of source into path in format.
bool WriteWithSndfile(const std::string& source, const std::string& path, int format)
{
    // The whole source is read as floats and written back in format. The copied SF_INFO carries
    // the rate and channel count over.
    SF_INFO in{};
    SNDFILE* from = sf_open(source.c_str(), SFM_READ, &in);
    if (!from)
        return false;
    std::vector<float> samples(static_cast<size_t>(in.frames * in.channels));
    const sf_count_t got = sf_readf_float(from, samples.data(), in.frames);
    sf_close(from);
    SF_INFO out = in;
    out.format = format;
    SNDFILE* to = sf_open(path.c_str(), SFM_WRITE, &out);
    if (!to)
        return false;
    const bool ok = sf_writef_float(to, samples.data(), got) == got;
    // A write error that shows only when the file is closed also counts as failure.
    return sf_close(to) == 0 && ok;
}

} // namespace

// Scales floats by 32768 to the 16-bit range and averages each frame. For example, stereo 0.5 and
// -0.25 give (16384 - 8192) / 2 = 4096. A trailing partial frame is dropped.
std::vector<float> ValuesOfFloatFrames(const std::vector<float>& samples, int channels)
{
    std::vector<float> values(samples.size() / static_cast<size_t>(channels));
    for (size_t f = 0; f < values.size(); ++f) {
        double sum = 0.0;
        for (int c = 0; c < channels; ++c)
            sum += static_cast<double>(samples[f * static_cast<size_t>(channels) + static_cast<size_t>(c)]) * 32768.0;
        values[f] = static_cast<float>(sum / channels);
    }
    return values;
}

// Reads 4096 frames at a time until libsndfile returns none. An unopenable file gives no values,
// and channels, when not null, receives the file's channel count.
std::vector<float> SndfileValuesFromStart(const std::string& path, int* channels)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<float> samples;
    std::vector<float> block(static_cast<size_t>(4096 * info.channels));
    sf_count_t got = 0;
    while ((got = sf_readf_float(file, block.data(), 4096)) > 0)
        samples.insert(samples.end(), block.begin(), block.begin() + got * info.channels);
    sf_close(file);
    if (channels)
        *channels = info.channels;
    return ValuesOfFloatFrames(samples, info.channels);
}

// sox writes 32-bit samples beside the file. Dividing by 65536 returns a 16-bit source value to
// its own scale: 1000 decodes as 1000 × 65536 and comes back as 1000. A failed sox run gives no
// values.
std::vector<float> SoxValues(const std::string& path, int channels)
{
    const std::string raw = path + ".s32";
    if (!RunSox(ShellQuoted(path) + " -t raw -e signed-integer -b 32 -L " + ShellQuoted(raw)))
        return {};
    const Bytes bytes = ReadWholeFile(raw);
    std::vector<float> values(bytes.size() / 4 / static_cast<size_t>(channels));
    for (size_t f = 0; f < values.size(); ++f) {
        double sum = 0.0;
        for (int c = 0; c < channels; ++c) {
            int32_t s;
            std::memcpy(&s, bytes.data() + 4 * (f * static_cast<size_t>(channels) + static_cast<size_t>(c)), 4);
            sum += s / 65536.0;
        }
        values[f] = static_cast<float>(sum / channels);
    }
    return values;
}

std::string MakeMp3WithInexactSeeks(const TempDir& dir)
{
    const std::string path = dir.File("inexact.mp3");
    // Six seconds of two summed sines, mono at 8000 Hz, encoded by sox from the extension. An
    // empty string means sox failed.
    return RunSox("-n -r 8000 -c 1 -b 16 " + ShellQuoted(path) + " synth 6 sine 300 sine 500 vol 0.4") ? path : "";
}

FormatFixture MakeFormatFixture(const FormatCase& c, const TempDir& dir)
{
    FormatFixture fx;
    const std::string name = std::string(c.name) + "." + c.extension;
    fx.sourcePath = dir.File(std::string(c.name) + ".source.wav");
    WriteWholeFile(fx.sourcePath, SourceWave(c.nChannels, c.nBits));
    const std::string path = dir.File(name);
    // A zero format code leaves the conversion to sox.
    const bool made = c.nSndfileFormat ? WriteWithSndfile(fx.sourcePath, path, c.nSndfileFormat)
                                       : RunSox(ShellQuoted(fx.sourcePath) + " " + ShellQuoted(path));
    if (!made) {
        ADD_FAILURE() << "cannot make " << name;
        return fx;
    }
    // sox reads neither RF64 nor Opus; the lossless RF64 file holds the source's samples.
    fx.values = !c.bLossless          ? SndfileValuesFromStart(path)
                : c.nSndfileFormat != 0 ? SoxValues(fx.sourcePath, c.nChannels)
                                      : SoxValues(path, c.nChannels);
    // No values means the decoding failed, which also fails the fixture.
    if (fx.values.empty()) {
        ADD_FAILURE() << "cannot decode " << name;
        return fx;
    }
    // The path is set only once both conversion and decoding succeeded.
    fx.path = path;
    return fx;
}
