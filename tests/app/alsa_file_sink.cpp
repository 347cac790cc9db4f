/*
 * Sends ALSA's default playback device to a file for as long as the object lives. The constructor
 * saves ALSA_CONFIG_PATH and HOME, or notes that they are unset. It then writes an asound.conf
 * that routes the default PCM through a file plugin to played.raw, with a null slave, and points
 * both variables at the folder. The destructor puts back or unsets each variable, and Played reads
 * whatever reached the file.
 */
#include "app/alsa_file_sink.h"

#include <QFile>

#include <cstdlib>
#include <cstring>

#include "app/support_app.h"

AlsaFileSink::AlsaFileSink(const QString& folder) : output(folder + QStringLiteral("/played.raw"))
{
    for (const char* name : {"ALSA_CONFIG_PATH", "HOME"}) {
        const char* value = std::getenv(name);
        // nullopt marks a variable that was unset, so the destructor unsets it again instead of
        // setting it to an empty string.
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    const QString config = folder + QStringLiteral("/asound.conf");
    QFile file(config);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QStringLiteral("pcm.!default { type file; slave.pcm { type null }; file \"%1\"; "
                                  "format raw }\n")
                       .arg(output)
                       .toUtf8());
    }
    setenv("ALSA_CONFIG_PATH", config.toUtf8().constData(), 1);
    // HOME moves to the folder as well, so no per-user ALSA configuration under the real home
    // directory is read.
    setenv("HOME", folder.toUtf8().constData(), 1);
}

AlsaFileSink::~AlsaFileSink()
{
    for (const auto& [name, value] : saved) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

std::vector<uint8_t> AlsaFileSink::PlayedBytes() const { return ReadAllBytes(output); }

std::vector<int16_t> AlsaFileSink::Played() const
{
    const std::vector<uint8_t> bytes = PlayedBytes();
    // An odd trailing byte is dropped: 801 bytes give 400 samples, copied in host byte order.
    std::vector<int16_t> samples(bytes.size() / 2);
    if (!samples.empty()) // nothing played: no buffer to copy from
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}
