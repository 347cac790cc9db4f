// The two libraries under the playback device layer, each wrapped so that whatever is opened is
// closed by a destructor: a libsndfile handle (SoundFile), a PortAudio initialisation
// (PortAudioSession) and a blocking output stream (PortAudioStream). Failures are returned as
// PlaybackError codes of the library's range. Every object counts itself in PlaybackCounters().
#pragma once

#include <cstdint>
#include <string>

#include <portaudio.h>
#include <sndfile.h>

#include "playback/playback_errors.h"

PlaybackError PortAudioErrorCode(PaError err);
PlaybackError SoundFileErrorCode(int err);
PlaybackError SystemErrorCode(int errnoValue);

// An open sound file, read-only.
class SoundFile {
public:
    SoundFile() = default;
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    // Opens path; on failure nothing stays open.
    PlaybackError Open(const std::string& path);
    bool IsWave() const;
    int64_t Frames() const { return info.frames; }
    int Channels() const { return info.channels; }
    int SampleRate() const { return info.samplerate; }
    // True when the samples are played as signed 16-bit values (PCM of 16 bits or fewer, A-law,
    // mu-law, and the block-compressed encodings, whose decoded frames the analysis sees as 16-bit
    // values too); other encodings are played as 32-bit floats.
    bool PlaysAsInt16() const;

    // Positions the next read at frame (where libsndfile cannot seek, by decoding up to it).
    PlaybackError Seek(int64_t frame);
    // Reads up to count frames of interleaved samples; returns the frames read.
    int64_t Read(int16_t* dest, int64_t count);
    int64_t Read(float* dest, int64_t count);

private:
    // One read through libsndfile's reader for Sample, the position kept.
    template <typename Sample, typename ReadFrames>
    int64_t ReadWith(Sample* dest, int64_t count, ReadFrames readFrames);

    int fd = -1; // owned; libsndfile reads through it
    SNDFILE* file = nullptr;
    SF_INFO info{};
    int64_t nPosition = 0; // the frame the next read delivers
};

// Pa_Initialize for the lifetime of the object, Pa_Terminate when it ends (if it succeeded).
// Before the first initialisation the audio libraries are told to keep their diagnostics off the
// terminal and not to start an audio server.
class PortAudioSession {
public:
    PortAudioSession();
    ~PortAudioSession();
    PortAudioSession(const PortAudioSession&) = delete;
    PortAudioSession& operator=(const PortAudioSession&) = delete;

    PlaybackError Result() const { return result; }

private:
    PlaybackError result = kPlaybackOk;
};

// A blocking output stream on the default output device; aborted (if still running) and closed
// when the object ends.
class PortAudioStream {
public:
    PortAudioStream() = default;
    ~PortAudioStream();
    PortAudioStream(const PortAudioStream&) = delete;
    PortAudioStream& operator=(const PortAudioStream&) = delete;

    PlaybackError Open(int channels, double sampleRate, PaSampleFormat format);
    PlaybackError Start();
    // Writes count interleaved frames and blocks until the stream has taken them. An output
    // underflow (the device ran dry before) is not an error: the frames are still played.
    PlaybackError Write(const void* frames, unsigned long count);
    // Waits until every written frame has been played, then stops the stream.
    PlaybackError Drain();

private:
    PaStream* stream = nullptr;
    bool bRunning = false;
};
