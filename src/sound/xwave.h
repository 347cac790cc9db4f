// CXWave: one RIFF WAVE file kept open for shared reading, its format and frame count, one analysis
// window of raw frames that can be positioned again and again, and playback of frame ranges. A file
// that holds no RIFF WAVE form is read through libsndfile instead (sound/sndfile_reader.h).
// Failures are shown through UserNotice() unless bShowMessages is false; operations return plain
// success values.
//
// The playback members (PlayRange and its steps) are defined by the playback library
// (playback/play_range.cpp): only a program that plays links it and the audio libraries under it;
// the reader, the window and the writer need neither.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/xfft.h"
#include "sound/device_open_parms.h"
#include "sound/frame_values.h"
#include "sound/riff.h"
#include "sound/wave_encoding.h"
#include "sound/sndfile_reader.h"

// The format record as stored in the "fmt " chunk (18 bytes, byte-packed, little-endian fields).
#pragma pack(push, 1)
struct WaveFormatEx {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormatEx) == 18);

// Largest analysis window, in bytes.
inline constexpr int32_t kMaxWindowBytes = 0x20000;

// What a play of a file needs besides the range: its path, whether the device may play it whatever
// its format (the reader opened it through libsndfile) and where its analysed frames end (a
// libsndfile count or a padded last block may run beyond them; -1: the device's count stands).
// A play on another thread carries this instead of the open reader.
struct PlaySource {
    std::string strPath;
    bool bAnySoundFile = false;
    int64_t nFrameLimit = -1;
};

class RiffReader;   // the open file (defined by the chunk layer)
class BlockDecoder; // decoder of block-compressed data (sound/block_decoder.h)

class CXWave {
public:
    CXWave();
    virtual ~CXWave();

    CXWave(const CXWave&) = delete;
    CXWave& operator=(const CXWave&) = delete;

    // Closes the file if one is open, stores the path, opens and parses the new file.
    bool Open(std::string path);
    // Closes the file; true when closing reported no error. The window is not touched.
    bool Close();
    bool IsOpen() const { return bOpen; }
    int32_t GetSampleCount() const { return nSampleCount; }
    uint32_t GetSampleRate() const { return WaveFormat.nSamplesPerSec; }
    uint8_t* GetWindowData() const { return pWindow; }

    // Window length n in frames (even, >= 2); (re)allocates and refills at the stored centre.
    bool SetWindowLength(int32_t n);
    // Stores the centre and fills the window with frames [centre - len/2, centre + len/2);
    // returns the state -1 (starts before the data), 0 (inside) or 1 (reaches the end).
    int32_t PositWindow(int32_t centre);

    // Plays frames [from, to) of the file at strPath through the default output and returns when
    // they have played. Errors are shown with the warning icon; nothing stays open afterwards.
    void PlayRange(int32_t from, int32_t to);
    // The same, cut off early (without an error) once *pStop becomes true; for a play on a thread
    // of its own that the user can stop. pStop may be null.
    void PlayRange(int32_t from, int32_t to, const std::atomic<bool>* pStop);
    // The same for the file source describes (this object's device, messages and bShowMessages
    // are used; its own file is not): for a play that has no open reader of its own.
    void PlayRange(const PlaySource& source, int32_t from, int32_t to, const std::atomic<bool>* pStop);
    // What PlayRange plays of the file open here.
    PlaySource GetPlaySource() const;

    // Writes (v[n], 0) into dest[n] for n = 0 .. nValues-1, where v[n] is the value of frame
    // nPos + n: the mean of its channels' samples on the signed 16-bit scale (see FrameValue; a
    // mono file's samples unchanged). Frames outside the data chunk give zeros. Values come from
    // the window buffer when it holds those frames and from the file otherwise; never reads
    // beyond the window buffer.
    void DecodeWindowValues(int32_t nPos, int32_t nValues, FFTComplex* dest);

    // Writes the samples of every channel of frames nFirst .. nFirst+nCount-1 into dest, frame by
    // frame (nCount x GetFormat().nChannels values), on the signed 16-bit scale as SampleValue
    // decodes them: the samples whose channel mean (ChannelMean) DecodeWindowValues gives. Frames
    // outside the data and samples that cannot be read are zeros. A file read through libsndfile
    // is decoded again from its start for this (as many frames as the reader counts); a
    // block-compressed file gives its decoded 16-bit samples. Does not touch the window.
    void DecodeChannelSamples(int64_t nFirst, int64_t nCount, double* dest);

    const std::string& GetPath() const { return strPath; }
    const WaveFormatEx& GetFormat() const { return WaveFormat; }
    int32_t GetWindowLength() const { return nWindowLength; }
    int32_t GetWindowCentre() const { return nWindowCentre; }
    const ChunkInfo& GetDataChunk() const { return ckData; }
    const ChunkInfo& GetFormatChunk() const { return ckFormat; }
    // The samples' encoding, worked out by Open (None while no file is open).
    const ResolvedEncoding& GetEncoding() const { return Encoding; }
    // libsndfile's names of the container and the encoding of a file it reads (one that is not
    // RIFF WAVE); both empty for a RIFF WAVE file and when nothing is open.
    SndfileFormatNames SndfileNames() const;

    // When false, failures are not shown (the same paths run silently).
    bool bShowMessages = true;

protected:
    // Builds "Сообщение о звуковом файле - " + strPath + ":\n" + text and shows it (no icon).
    void ShowMessage(const std::string& text);

    std::string strPath;
    PlaybackOpenParms mciOpenParms;
    std::unique_ptr<RiffReader> hmmio;
    bool bOpen = false;
    ChunkInfo ckRiff;
    ChunkInfo ckFormat;
    ChunkInfo ckData;
    int32_t nSampleCount = 0;
    WaveFormatEx WaveFormat{};
    uint8_t* pWindow = nullptr;
    int32_t nWindowCentre = 0;
    int32_t nWindowLength = 0;

    // Internal steps of Open.
    void Reset();
    bool ParseFile();
    bool OpenMmio();
    bool DescendWave();
    bool ReadFormat();
    bool DescendData();
    // Shows the text for a non-zero chunk-layer result; true when code is an error.
    bool CheckMmioResult(uint32_t code);

private:
    // Decides from WaveFormat (and the extensible sub-format) how samples are decoded; false for
    // an encoding the tool cannot decode. A block-compressed encoding is accepted here and decoded
    // by OpenBlockDecoder.
    bool SelectSampleKind(const uint8_t* subFormat);
    // For a block-compressed file, after the data chunk is found: reads the format and "fact"
    // chunks and opens the decoder over the data; shows the unsupported-format text and returns
    // false when it cannot decode them. True at once for every other file.
    bool OpenBlockDecoder();
    // Bytes of one frame in the window buffer: nBlockAlign as stored, or the decoded 16-bit
    // frame of a block-compressed file.
    int64_t WindowFrameBytes() const;
    // After a successful Open: re-sizes a kept window whose byte size no longer matches the new
    // frame size (or drops it when it would exceed kMaxWindowBytes).
    void FitWindowToFormat();
    // Fills dest with frames [first, first + count): frames outside [0, nSampleCount) and bytes
    // that cannot be read become zero. No message.
    void ReadFramesZeroed(int64_t first, int64_t count, uint8_t* dest);

    int64_t nWindowBytes = 0;   // bytes held by pWindow (0 when null)
    bool bWindowFilled = false; // the window holds the frames of the open file at nWindowCentre
    FrameLayout Layout;         // how the frames in the window buffer decode
    ResolvedEncoding Encoding;  // how the file stores its samples
    bool bBlockCompressed = false;
    std::unique_ptr<BlockDecoder> pDecoder; // block-compressed files only; reads through hmmio

    std::unique_ptr<uint8_t[]> pScratch; // frames read for DecodeWindowValues beyond the window

    // A file without a RIFF WAVE form, read through libsndfile (sound/xwave_sndfile.cpp): its
    // window holds one 32-bit float per frame, the frame's value divided by 32768.
    std::unique_ptr<SndfileReader> pSndfile;
    // Whether the open file holds a RIFF WAVE form (the chunk layer's search, position back at 0).
    bool HoldsRiffWave();
    // Opens the file through libsndfile and fills the format record, frame count and layout;
    // false when libsndfile does not read it. bRefusalShown: a text about the refusal was shown
    // (libsndfile's reason for a file whose name says it is one of its formats, a file too long
    // to decode, a rate the synthesised file cannot carry); otherwise the caller reports it.
    bool OpenThroughSndfile(bool& bRefusalShown);

    // Playback
private:
    // code: a playback device result (PlaybackError, 0 for success). 0: false. Otherwise shows the
    // code's text (or the fallback text) with the warning icon when bShowMessages, closes the
    // device and returns true.
    bool CheckMciResult(uint32_t code);
    // Closes the device held in mciOpenParms (if any) and forgets its id.
    void CloseDevice();
};
