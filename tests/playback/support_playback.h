// Helpers for the playback tests: a temporary folder, WAVE fixtures written byte by byte, an ALSA
// configuration whose default device records every played frame to a file, and a recorder of the
// texts shown to the user.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sound/user_notice.h"

// A fresh folder under TMPDIR (or /tmp), removed with its contents when the object ends.
class PlaybackTempDir {
public:
    PlaybackTempDir();
    ~PlaybackTempDir();
    PlaybackTempDir(const PlaybackTempDir&) = delete;
    PlaybackTempDir& operator=(const PlaybackTempDir&) = delete;

    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

// Writes a RIFF WAVE file: an 18-byte "fmt " chunk with the given tag, channel count, rate and
// sample width, then a "data" chunk holding data.
void WritePlaybackWave(const std::string& path, uint16_t formatTag, uint16_t channels, uint32_t rate,
                       uint16_t bitsPerSample, const std::vector<uint8_t>& data);
// 16-bit PCM from interleaved samples.
void WritePlaybackWave16(const std::string& path, uint16_t channels, uint32_t rate,
                         const std::vector<int16_t>& samples);
void WritePlaybackBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadPlaybackBytes(const std::string& path); // empty when the file is missing

// Points ALSA at a configuration of our own for the lifetime of the object (ALSA_CONFIG_PATH and
// HOME are set, and restored afterwards). ALSA reloads its configuration when that path changes,
// so each object takes effect for the next PortAudio initialisation.
class PlaybackAlsaConfig {
public:
    enum class Kind {
        FileSink,         // only a default device that writes every frame, raw, to OutputPath()
        NoOutput,         // only a default device naming a card that does not exist
        SystemWithSink,   // the system's configuration (every card and plugin is probed), with a
                          // ~/.asoundrc in a temporary HOME whose default device is the file sink
    };
    PlaybackAlsaConfig(const PlaybackTempDir& dir, Kind kind);
    ~PlaybackAlsaConfig();
    PlaybackAlsaConfig(const PlaybackAlsaConfig&) = delete;
    PlaybackAlsaConfig& operator=(const PlaybackAlsaConfig&) = delete;

    const std::string& OutputPath() const { return outputPath; }

private:
    std::string outputPath;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved; // name, (was set, value)
};

// Records every text shown; installed for its lifetime.
class PlaybackNoticeRecorder final : public IUserNotice {
public:
    PlaybackNoticeRecorder();
    ~PlaybackNoticeRecorder() override;
    void ShowMessage(const std::string& text, NoticeIcon icon) override;

    std::vector<std::pair<std::string, NoticeIcon>> shown;

private:
    IUserNotice* previous = nullptr;
};
