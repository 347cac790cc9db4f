/*
 * Builds the fixtures the playback tests run against: a temporary folder that removes itself, WAVE
 * files written byte by byte in little-endian order, raw file writes and reads, an ALSA
 * configuration switched in through environment variables, and a notice sink that records texts.
 * PlaybackAlsaConfig writes its configuration into a PlaybackTempDir and sets ALSA_CONFIG_PATH and
 * HOME, putting both back when it ends. PlaybackNoticeRecorder swaps itself in as the user notice
 * and restores the one it replaced. Both restore values saved at construction, so overlapping
 * objects have to end in the reverse order of their creation.
 */
#include "playback/support_playback.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>


PlaybackTempDir::PlaybackTempDir()
{
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the trailing XXXXXX inside
    // this buffer, which is why pattern itself becomes the path.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/trevask-playback-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

PlaybackTempDir::~PlaybackTempDir()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path, ec);
}

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    // Low byte first, as RIFF requires. Put32 builds on this, so 0x12345678 goes out as 78 56 34
    // 12.
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, static_cast<uint16_t>(v));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

void PutId(std::vector<uint8_t>& out, const char* id) { out.insert(out.end(), id, id + 4); }

} // namespace

void WritePlaybackWave(const std::string& path, uint16_t formatTag, uint16_t channels, uint32_t rate,
                       uint16_t bitsPerSample, const std::vector<uint8_t>& data)
{
    // Bytes per frame: 2 channels of 16 bits give 4, and at 8000 Hz the byte rate written below is
    // then 32000.
    const uint16_t blockAlign = static_cast<uint16_t>(channels * bitsPerSample / 8);
    std::vector<uint8_t> out;
    PutId(out, "RIFF");
    // Counts everything after this field: the WAVE id (4), the fmt header (8), the fmt body (18),
    // the data header (8), the data and its pad byte. For example, 2000 data bytes give 2038.
    Put32(out, static_cast<uint32_t>(4 + 8 + 18 + 8 + data.size() + (data.size() & 1)));
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    Put32(out, 18);
    Put16(out, formatTag);
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * blockAlign);
    Put16(out, blockAlign);
    Put16(out, bitsPerSample);
    // An extra-size field of zero, which makes the fmt body the 18 bytes declared above.
    Put16(out, 0);
    PutId(out, "data");
    Put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // Chunks end on even offsets. The pad byte is counted in the RIFF size but not in the data
    // size.
    if (data.size() & 1)
        out.push_back(0);
    WritePlaybackBytes(path, out);
}

void WritePlaybackWave16(const std::string& path, uint16_t channels, uint32_t rate,
                         const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> data;
    for (int16_t s : samples)
        Put16(data, static_cast<uint16_t>(s));
    WritePlaybackWave(path, 1, channels, rate, 16, data);
}

void WritePlaybackBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so both a failed open and a short write throw.
    if (!f)
        throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> ReadPlaybackBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    // A missing file leaves the stream failed and the two iterators equal, so the result is empty
    // rather than an error.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

PlaybackAlsaConfig::PlaybackAlsaConfig(const PlaybackTempDir& dir, Kind kind)
    : outputPath(dir.File("played.raw"))
{
    // Saved before anything is set, so the destructor can restore each value or, if it was unset,
    // unset it again.
    for (const char* name : {"ALSA_CONFIG_PATH", "HOME"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, {value != nullptr, value ? value : ""}});
    }
    // A file plugin over a null slave: frames go raw into outputPath and are not played anywhere
    // else.
    const std::string sink = "pcm.!default { type file; slave.pcm { type null }; file \"" + outputPath +
                             "\"; format raw }\n";
    const std::string home = dir.File("home");
    std::filesystem::create_directories(home);
    switch (kind) {
    case Kind::FileSink:
        WritePlaybackBytes(dir.File("asound.conf"), std::vector<uint8_t>(sink.begin(), sink.end()));
        setenv("ALSA_CONFIG_PATH", dir.File("asound.conf").c_str(), 1);
        break;
    case Kind::NoOutput: {
        const std::string none = "pcm.!default { type hw; card 31 }\n";
        WritePlaybackBytes(dir.File("asound.conf"), std::vector<uint8_t>(none.begin(), none.end()));
        setenv("ALSA_CONFIG_PATH", dir.File("asound.conf").c_str(), 1);
        break;
    }
    case Kind::SystemWithSink:
        WritePlaybackBytes(home + "/.asoundrc", std::vector<uint8_t>(sink.begin(), sink.end()));
        // With the variable unset, ALSA reads its system configuration, and the ~/.asoundrc under
        // the HOME set below adds the file sink.
        unsetenv("ALSA_CONFIG_PATH");
        break;
    }
    // HOME is replaced for every kind, not only SystemWithSink.
    setenv("HOME", home.c_str(), 1);
}

PlaybackAlsaConfig::~PlaybackAlsaConfig()
{
    for (const auto& [name, value] : saved) {
        if (value.first)
            setenv(name.c_str(), value.second.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

// Keeps the notice sink it replaces so that the destructor can put that one back.
PlaybackNoticeRecorder::PlaybackNoticeRecorder() { previous = SetUserNotice(this); }

PlaybackNoticeRecorder::~PlaybackNoticeRecorder() { SetUserNotice(previous); }

void PlaybackNoticeRecorder::ShowMessage(const std::string& text, NoticeIcon icon)
{
    shown.emplace_back(text, icon);
}
