// Results of the playback commands, shared by the device layer (playback_device.h) and the
// libraries' wrappers under it (playback_backends.h).
#pragma once

#include <cstdint>

// Result of a device command: 0 is success. The range an error code lies in names the layer that
// produced it, so that the code alone selects its text:
//   kPlaybackDeviceErrorBase + n  the device layer's own errors (PlaybackDeviceError)
//   kPlaybackSystemErrorBase + e  the operating system's errno e (opening the element)
//   kPlaybackSoundFileErrorBase + n  libsndfile error number n (n > 0)
//   kPlaybackPortAudioErrorBase + (p - paNotInitialized)  PortAudio error p (p < 0)
using PlaybackError = uint32_t;

inline constexpr PlaybackError kPlaybackOk = 0;
inline constexpr PlaybackError kPlaybackDeviceErrorBase = 0x100;
inline constexpr PlaybackError kPlaybackSystemErrorBase = 0x1000;
inline constexpr PlaybackError kPlaybackSoundFileErrorBase = 0x2000;
inline constexpr PlaybackError kPlaybackPortAudioErrorBase = 0x3000;
inline constexpr PlaybackError kPlaybackErrorLayerSpan = 0x1000; // codes per layer

// The device layer's own errors (add kPlaybackDeviceErrorBase for the code).
enum class PlaybackDeviceError : uint32_t {
    UnknownDeviceType = 1, // the device type is not "waveaudio"
    InvalidDeviceId,       // no open device has this id
    NotWaveFile,           // the element is a sound file, but not a RIFF WAVE file
    NoOutputDevice,        // the system has no default output device
    StartBeyondEnd,        // play: the start lies beyond the file's length
    BadRange,              // play: the end lies before the start or beyond the length
    ReadFailed,            // play: the file ended or failed before the range was read
};

constexpr PlaybackError PlaybackErrorCode(PlaybackDeviceError e)
{
    return kPlaybackDeviceErrorBase + static_cast<uint32_t>(e);
}
