/*
 * Reads a whole sound through CXWave by decoding every frame at once and keeping each real part as
 * a float, together with the file's rate. A file that does not open gives the notices collected
 * meanwhile as the reason.
 */
#include "cli/sound_values.h"

#include "cli/files.h"
#include "cli/jobs.h"
#include "core/messages.h"
#include "sound/xwave.h"

bool ReadSoundValues(const std::string& path, SoundValues& sound, std::string& error)
{
    NoticeCollector notices;
    CXWave wave;
    if (!wave.Open(path)) {
        error = ReadFailure(path, notices.Take());
        return false;
    }
    const int32_t n = wave.GetSampleCount();
    std::vector<FFTComplex> decoded(static_cast<size_t>(n));
    // An empty sound skips decoding and yields no values.
    if (n > 0)
        wave.DecodeWindowValues(0, n, decoded.data());
    sound.values.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        sound.values[static_cast<size_t>(i)] = decoded[static_cast<size_t>(i)].re;
    sound.nRate = wave.GetSampleRate();
    return true;
}
