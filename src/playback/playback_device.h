// The playback device layer: open a WAVE file by path, report its length in sample frames, play a
// range of frames to completion, close; a text for every error code.
//
// A device is opened with a device type ("waveaudio") and an element (the file's path) and is then
// addressed by the id the open fills in. The file is read with libsndfile and played through
// PortAudio's blocking interface on the default output device, with the file's channel count and
// sample rate. Every command runs to completion before it returns; Play returns once the range has
// been played out (the stream has drained). No notification, no threads of our own.
//
// Ownership: an open device holds its file and a PortAudio session until PlaybackClose; a play
// holds its output stream only for the duration of the call (PlaybackOpenResources counts what is
// open). Not thread-safe: every command is issued from one thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "playback/playback_errors.h"
#include "playback/playback_resources.h"
#include "sound/device_open_parms.h"

// Units of positions and lengths for a device. A device opens in milliseconds.
enum class PlaybackTimeFormat { Milliseconds, Samples };

// Opens parms.strElementName as a device of type parms.strDeviceType. On success fills
// parms.nDeviceId (never 0); on failure sets it to 0 and leaves nothing open.
PlaybackError PlaybackOpen(PlaybackOpenParms& parms);
// Sets the unit of later positions and lengths of the device.
PlaybackError PlaybackSetTimeFormat(int nDeviceId, PlaybackTimeFormat format);
// The file's length in the device's time format (milliseconds rounded down).
PlaybackError PlaybackStatusLength(int nDeviceId, uint32_t& nLength);
// Plays [nFrom, nTo) in the device's time format and returns once it has been played out.
// nFrom == nTo plays nothing and succeeds. A start beyond the length is StartBeyondEnd; an end before
// the start or beyond the length is BadRange. When pStop is given and becomes true (from another
// thread) while the range plays, the sound is cut off within one block of frames and the call
// succeeds.
PlaybackError PlaybackPlay(int nDeviceId, uint32_t nFrom, uint32_t nTo,
                           const std::atomic<bool>* pStop = nullptr);
// Closes the device: its file and PortAudio session. InvalidDeviceId when none is open with the id.
PlaybackError PlaybackClose(int nDeviceId);

// The text for code (UTF-8): true and text filled for every code the layers know, false (text
// untouched) for a code none of them knows, including 0.
bool PlaybackGetErrorText(PlaybackError code, std::string& text);
