// The playback members of CXWave (sound/xwave.h): PlayRange plays a range of sample frames of the
// file at strPath through the playback device layer, one device open → time format → length →
// play → close per call. They live in the playback library, so that only what plays links the
// audio libraries.
#include "playback/playback_device.h"
#include "sound/block_decoder.h"
#include "sound/user_notice.h"
#include "sound/xwave.h"

void CXWave::PlayRange(int32_t from, int32_t to) { PlayRange(from, to, nullptr); }

void CXWave::PlayRange(int32_t from, int32_t to, const std::atomic<bool>* pStop)
{
    PlayRange(GetPlaySource(), from, to, pStop);
}

PlaySource CXWave::GetPlaySource() const
{
    PlaySource source;
    source.strPath = strPath;
    source.bAnySoundFile = bOpen && pSndfile;
    // The last block of a block-compressed file is padded beyond the sound its "fact" chunk
    // counts, and libsndfile's count of a file it reads may exceed the frames that decode (an
    // estimate for MP3, the count before a cut); the frames played end where the analysed frames
    // end.
    if (bOpen && (pDecoder || pSndfile))
        source.nFrameLimit = nSampleCount;
    return source;
}

void CXWave::PlayRange(const PlaySource& source, int32_t from, int32_t to, const std::atomic<bool>* pStop)
{
    mciOpenParms.strDeviceType = "waveaudio";
    mciOpenParms.strElementName = source.strPath;
    mciOpenParms.bAnySoundFile = source.bAnySoundFile;
    if (CheckMciResult(PlaybackOpen(mciOpenParms)))
        return;
    if (CheckMciResult(PlaybackSetTimeFormat(mciOpenParms.nDeviceId, PlaybackTimeFormat::Samples)))
        return;
    uint32_t nLength = 0;
    if (CheckMciResult(PlaybackStatusLength(mciOpenParms.nDeviceId, nLength)))
        return;
    if (source.nFrameLimit >= 0 && nLength > static_cast<uint64_t>(source.nFrameLimit))
        nLength = static_cast<uint32_t>(source.nFrameLimit);

    if (from < 0)
        from = 0;
    if (to < from)
        to = from;
    // Both are non-negative here; a start beyond the length is left for the device to refuse.
    if (static_cast<uint32_t>(to) > nLength)
        to = static_cast<int32_t>(nLength);

    if (CheckMciResult(PlaybackPlay(mciOpenParms.nDeviceId, static_cast<uint32_t>(from),
                                    static_cast<uint32_t>(to), pStop)))
        return;
    CloseDevice();
}

bool CXWave::CheckMciResult(PlaybackError code)
{
    if (code == kPlaybackOk)
        return false;
    if (bShowMessages) {
        std::string text;
        if (!PlaybackGetErrorText(code, text))
            text = "Неизвестная ошибка воспроизведения звукового файла.";
        UserNotice().ShowMessage(text, NoticeIcon::Warning);
    }
    CloseDevice();
    return true;
}

void CXWave::CloseDevice()
{
    PlaybackClose(mciOpenParms.nDeviceId);
    mciOpenParms.nDeviceId = 0;
}
