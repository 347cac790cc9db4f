#pragma once
// A test fixture that sends what the program plays through ALSA into a file, so that the frames
// played can be compared with the sound file they came from.

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Points ALSA's default device at a file sink in folder for the lifetime of the object (sets
// ALSA_CONFIG_PATH and HOME; restores them afterwards). ALSA reads its configuration again when
// that path changes, so each sink takes effect for the next playback.
class AlsaFileSink {
public:
    explicit AlsaFileSink(const QString& folder);
    ~AlsaFileSink();
    AlsaFileSink(const AlsaFileSink&) = delete;
    AlsaFileSink& operator=(const AlsaFileSink&) = delete;

    // The raw bytes that reached the device.
    std::vector<uint8_t> PlayedBytes() const;
    // The same bytes as 16-bit samples.
    std::vector<int16_t> Played() const;

private:
    QString output;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};
