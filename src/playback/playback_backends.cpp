#include "playback/playback_backends.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <jack/jack.h>
#include <unistd.h>

#include "playback/playback_resources.h"
#include "sound/stderr_silencer.h"

PlaybackError PortAudioErrorCode(PaError err)
{
    return err == paNoError ? kPlaybackOk
                            : kPlaybackPortAudioErrorBase + static_cast<PlaybackError>(err - paNotInitialized);
}

PlaybackError SoundFileErrorCode(int err)
{
    return err == SF_ERR_NO_ERROR ? kPlaybackOk : kPlaybackSoundFileErrorBase + static_cast<PlaybackError>(err);
}

PlaybackError SystemErrorCode(int errnoValue)
{
    return kPlaybackSystemErrorBase + static_cast<PlaybackError>(errnoValue);
}

namespace {

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void IgnoreJackMessage(const char*) {}

// ALSA reports every configuration entry it cannot open (no card, no sound server) on standard
// error, and libjack does the same while PortAudio and ALSA's JACK plugin probe for a server; on a
// desktop each play would print a screenful. Both libraries keep one process-wide handler, which
// is replaced here once. JACK_NO_START_SERVER keeps libjack from launching a server when the
// probe finds none (a value the user set is kept).
void QuietAudioLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        snd_lib_error_set_handler(IgnoreAlsaMessage);
        jack_set_error_function(IgnoreJackMessage);
        jack_set_info_function(IgnoreJackMessage);
        setenv("JACK_NO_START_SERVER", "1", 0);
    });
}

} // namespace

// ---- SoundFile ---------------------------------------------------------------------------------

SoundFile::~SoundFile()
{
    if (file) {
        sf_close(file);
        --PlaybackCounters().nSoundFiles;
    }
    if (fd >= 0)
        close(fd);
}

PlaybackError SoundFile::Open(const std::string& path)
{
    // The descriptor is opened here so that a missing or unreadable file reports the system's own
    // reason; libsndfile only reads from it and leaves closing to us.
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return SystemErrorCode(errno);
    info = SF_INFO{};
    {
        StderrSilencer silencer; // libmpg123 reports damaged MP3 frames on standard error
        file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    }
    if (!file)
        return SoundFileErrorCode(sf_error(nullptr));
    ++PlaybackCounters().nSoundFiles;
    return kPlaybackOk;
}

bool SoundFile::IsWave() const
{
    const int major = info.format & SF_FORMAT_TYPEMASK;
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
}

bool SoundFile::PlaysAsInt16() const
{
    switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    // The block-compressed encodings are played as the same 16-bit frames the analysis decodes.
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
    case SF_FORMAT_GSM610:
    case SF_FORMAT_MPEG_LAYER_III:
        return true;
    default:
        return false;
    }
}

PlaybackError SoundFile::Seek(int64_t frame)
{
    std::optional<StderrSilencer> silencer;
    if ((info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_MPEG_LAYER_III)
        silencer.emplace();
    // In MPEG audio and Ogg streams (Vorbis, Opus) libsndfile's seek may land beside the frame, or
    // decode the frames after it differently from a reading from the start: the frames the
    // analysis sees are those of a reading from the start, and so are the frames played.
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const bool bForwardOnly = major == SF_FORMAT_MPEG || major == SF_FORMAT_OGG;
    if (bForwardOnly && frame == nPosition)
        return kPlaybackOk;
    if (!bForwardOnly && sf_seek(file, frame, SEEK_SET) >= 0) {
        nPosition = frame;
        return kPlaybackOk;
    }
    const PlaybackError seekError = bForwardOnly ? PlaybackErrorCode(PlaybackDeviceError::ReadFailed)
                                                 : SoundFileErrorCode(sf_error(file));
    // libsndfile cannot seek in GSM 6.10 data in WAV: decode up to the frame, from the start again
    // when it lies behind.
    if (frame < nPosition) {
        sf_close(file);
        file = nullptr;
        info = SF_INFO{};
        if (lseek(fd, 0, SEEK_SET) != 0 || !(file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE))) {
            --PlaybackCounters().nSoundFiles;
            return seekError;
        }
        nPosition = 0;
    }
    std::vector<short> skipped(static_cast<size_t>(4096 * std::max(info.channels, 1)));
    while (nPosition < frame) {
        const int64_t got = sf_readf_short(file, skipped.data(), std::min<int64_t>(4096, frame - nPosition));
        if (got <= 0)
            return seekError;
        nPosition += got;
    }
    return kPlaybackOk;
}

template <typename Sample, typename ReadFrames>
int64_t SoundFile::ReadWith(Sample* dest, int64_t count, ReadFrames readFrames)
{
    // libmpg123 reports damaged MP3 frames on standard error.
    std::optional<StderrSilencer> silencer;
    if ((info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_MPEG_LAYER_III)
        silencer.emplace();
    const int64_t got = readFrames(file, dest, count);
    nPosition += std::max<int64_t>(got, 0);
    return got;
}

int64_t SoundFile::Read(int16_t* dest, int64_t count) { return ReadWith(dest, count, sf_readf_short); }

int64_t SoundFile::Read(float* dest, int64_t count) { return ReadWith(dest, count, sf_readf_float); }

// ---- PortAudioSession --------------------------------------------------------------------------

PortAudioSession::PortAudioSession()
{
    QuietAudioLibraries();
    StderrSilencer silencer;
    result = PortAudioErrorCode(Pa_Initialize());
    if (result == kPlaybackOk)
        ++PlaybackCounters().nAudioSessions;
}

PortAudioSession::~PortAudioSession()
{
    if (result == kPlaybackOk) {
        Pa_Terminate();
        --PlaybackCounters().nAudioSessions;
    }
}

// ---- PortAudioStream ---------------------------------------------------------------------------

PortAudioStream::~PortAudioStream()
{
    if (!stream)
        return;
    if (bRunning)
        Pa_AbortStream(stream);
    Pa_CloseStream(stream);
    --PlaybackCounters().nStreams;
}

PlaybackError PortAudioStream::Open(int channels, double sampleRate, PaSampleFormat format)
{
    const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    if (device == paNoDevice)
        return PlaybackErrorCode(PlaybackDeviceError::NoOutputDevice);
    const PaDeviceInfo* deviceInfo = Pa_GetDeviceInfo(device);
    PaStreamParameters out{};
    out.device = device;
    out.channelCount = channels;
    out.sampleFormat = format;
    // The stream is fed from the calling thread between file reads; the larger buffer of the
    // high-latency setting keeps it from running dry.
    out.suggestedLatency = deviceInfo ? deviceInfo->defaultHighOutputLatency : 0.2;
    out.hostApiSpecificStreamInfo = nullptr;
    const PaError err = Pa_OpenStream(&stream, nullptr, &out, sampleRate, paFramesPerBufferUnspecified,
                                      paNoFlag, nullptr, nullptr);
    if (err != paNoError) {
        stream = nullptr;
        return PortAudioErrorCode(err);
    }
    ++PlaybackCounters().nStreams;
    return kPlaybackOk;
}

PlaybackError PortAudioStream::Start()
{
    const PaError err = Pa_StartStream(stream);
    bRunning = err == paNoError;
    return PortAudioErrorCode(err);
}

PlaybackError PortAudioStream::Write(const void* frames, unsigned long count)
{
    const PaError err = Pa_WriteStream(stream, frames, count);
    return err == paOutputUnderflowed ? kPlaybackOk : PortAudioErrorCode(err);
}

PlaybackError PortAudioStream::Drain()
{
    // Pa_StopStream returns only after the buffered frames have been played.
    const PaError err = Pa_StopStream(stream);
    bRunning = false;
    return PortAudioErrorCode(err);
}
