/*
 * Keeps open playback devices under integer ids: PlaybackOpen opens the file, checks it, starts a
 * PortAudio session and registers the device. The caller then optionally sets the time format,
 * reads the length and plays ranges by id, and PlaybackClose destroys the device. Every call looks
 * its device up in the map returned by Devices(), and positions are converted between the device's
 * time format and frames. PlaybackGetErrorText maps any layer's code back to text.
 */
#include "playback/playback_device.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "playback/playback_backends.h"

namespace {

// One open device: its file and the PortAudio session it plays through.
struct PlaybackDevice {
    SoundFile file;
    // Optional so the session is started only once the file has opened and passed the wave check.
    // Being declared after file, it is destroyed first, so Pa_Terminate runs before the file is
    // closed.
    std::optional<PortAudioSession> session;
    PlaybackTimeFormat eTimeFormat = PlaybackTimeFormat::Milliseconds;

    uint64_t ToFrames(uint32_t position) const
    {
        if (eTimeFormat == PlaybackTimeFormat::Samples)
            return position;
        // Milliseconds to frames, rounded down in 64 bits so the product cannot overflow. For
        // example, 1500 ms at 44100 Hz gives 1500 * 44100 / 1000 = 66150 frames.
        return static_cast<uint64_t>(position) * static_cast<uint64_t>(file.SampleRate()) / 1000u;
    }
    uint64_t FromFrames(uint64_t frames) const
    {
        // A sample rate of zero or less returns frames unchanged instead of dividing by zero.
        // 66150 frames at 44100 Hz gives back 1500 ms, and 100 frames at 44100 Hz round down to 2
        // ms.
        if (eTimeFormat == PlaybackTimeFormat::Samples || file.SampleRate() <= 0)
            return frames;
        return frames * 1000u / static_cast<uint64_t>(file.SampleRate());
    }
};

// Open devices by id. Ids count up from 1 and are never reused within a process, so a stale id
// never addresses a later device.
std::map<int, std::unique_ptr<PlaybackDevice>>& Devices()
{
    static std::map<int, std::unique_ptr<PlaybackDevice>> devices;
    return devices;
}
// Incremented only after every check in PlaybackOpen has passed, so a failed open uses up no id.
int gLastDeviceId = 0;

PlaybackDevice* FindDevice(int nDeviceId)
{
    auto it = Devices().find(nDeviceId);
    return it == Devices().end() ? nullptr : it->second.get();
}

constexpr PlaybackError kInvalidDeviceId = PlaybackErrorCode(PlaybackDeviceError::InvalidDeviceId);

// Plays frames [from, to) of file on a fresh stream. Samples are read in blocks of kBlockFrames; a
// stop request is looked at before each block, and a stopped stream is aborted, not drained.
template <typename Sample>
PlaybackError PlayFrames(SoundFile& file, int64_t from, int64_t to, PaSampleFormat format,
                         const std::atomic<bool>* pStop)
{
    constexpr int64_t kBlockFrames = 1024;
    // A null pStop means the range is never stopped.
    auto stopped = [pStop] { return pStop && pStop->load(std::memory_order_relaxed); };
    PortAudioStream stream;
    PlaybackError err = stream.Open(file.Channels(), file.SampleRate(), format);
    if (err == kPlaybackOk)
        err = file.Seek(from);
    if (err == kPlaybackOk)
        err = stream.Start();
    // Holds kBlockFrames interleaved frames, one sample per channel per frame.
    std::vector<Sample> block(static_cast<size_t>(kBlockFrames) * static_cast<size_t>(file.Channels()));
    // If Open, Seek or Start failed, the loop is skipped, Drain is not called, and that error is
    // returned.
    for (int64_t pos = from; err == kPlaybackOk && pos < to;) {
        if (stopped())
            return kPlaybackOk; // the stream's destructor aborts it
        const int64_t want = std::min(kBlockFrames, to - pos);
        const int64_t got = file.Read(block.data(), want);
        if (got > 0)
            err = stream.Write(block.data(), static_cast<unsigned long>(got));
        // A short read still writes the frames it got, then ends the loop with ReadFailed.
        if (err == kPlaybackOk && got < want)
            err = PlaybackErrorCode(PlaybackDeviceError::ReadFailed);
        pos += want;
    }
    if (err == kPlaybackOk)
        err = stream.Drain();
    return err;
}

} // namespace

PlaybackError PlaybackOpen(PlaybackOpenParms& parms)
{
    // Cleared first so that every failing return leaves 0. On those returns the unique_ptr
    // destroys the half-built device, closing the file and any session.
    parms.nDeviceId = 0;
    if (parms.strDeviceType != "waveaudio")
        return PlaybackErrorCode(PlaybackDeviceError::UnknownDeviceType);
    auto device = std::make_unique<PlaybackDevice>();
    const PlaybackError err = device->file.Open(parms.strElementName);
    if (err != kPlaybackOk)
        return err;
    if (!parms.bAnySoundFile && !device->file.IsWave())
        return PlaybackErrorCode(PlaybackDeviceError::NotWaveFile);
    device->session.emplace();
    if (device->session->Result() != kPlaybackOk)
        return device->session->Result();
    // Asked only after the session exists, because PortAudio must be initialised to report a
    // default device.
    if (Pa_GetDefaultOutputDevice() == paNoDevice)
        return PlaybackErrorCode(PlaybackDeviceError::NoOutputDevice);
    parms.nDeviceId = ++gLastDeviceId;
    Devices().emplace(parms.nDeviceId, std::move(device));
    ++PlaybackCounters().nDevices;
    return kPlaybackOk;
}

PlaybackError PlaybackSetTimeFormat(int nDeviceId, PlaybackTimeFormat format)
{
    PlaybackDevice* device = FindDevice(nDeviceId);
    if (!device)
        return kInvalidDeviceId;
    device->eTimeFormat = format;
    return kPlaybackOk;
}

PlaybackError PlaybackStatusLength(int nDeviceId, uint32_t& nLength)
{
    PlaybackDevice* device = FindDevice(nDeviceId);
    if (!device)
        return kInvalidDeviceId;
    // A negative frame count is taken as 0. The result is clamped to UINT32_MAX so a long file in
    // samples cannot wrap the 32-bit length.
    const uint64_t frames = static_cast<uint64_t>(std::max<int64_t>(device->file.Frames(), 0));
    nLength = static_cast<uint32_t>(std::min<uint64_t>(device->FromFrames(frames), UINT32_MAX));
    return kPlaybackOk;
}

PlaybackError PlaybackPlay(int nDeviceId, uint32_t nFrom, uint32_t nTo, const std::atomic<bool>* pStop)
{
    PlaybackDevice* device = FindDevice(nDeviceId);
    if (!device)
        return kInvalidDeviceId;
    const int64_t frames = std::max<int64_t>(device->file.Frames(), 0);
    const auto from = static_cast<int64_t>(device->ToFrames(nFrom));
    const auto to = static_cast<int64_t>(device->ToFrames(nTo));
    // from == frames passes this check, and with to == from it returns success without opening a
    // stream.
    if (from > frames)
        return PlaybackErrorCode(PlaybackDeviceError::StartBeyondEnd);
    if (to < from || to > frames)
        return PlaybackErrorCode(PlaybackDeviceError::BadRange);
    if (to == from)
        return kPlaybackOk;
    // The sample type and PortAudio format follow the file's encoding, so 16-bit-or-narrower
    // material is played as int16 and the rest as float.
    if (device->file.PlaysAsInt16())
        return PlayFrames<int16_t>(device->file, from, to, paInt16, pStop);
    return PlayFrames<float>(device->file, from, to, paFloat32, pStop);
}

PlaybackError PlaybackClose(int nDeviceId)
{
    auto it = Devices().find(nDeviceId);
    if (it == Devices().end())
        return kInvalidDeviceId;
    // Erasing the map entry destroys the device: its session ends, then its file is closed.
    Devices().erase(it);
    --PlaybackCounters().nDevices;
    return kPlaybackOk;
}

namespace {

const char* DeviceErrorText(PlaybackDeviceError e)
{
    switch (e) {
    case PlaybackDeviceError::UnknownDeviceType:
        return "Неизвестный тип устройства воспроизведения.";
    case PlaybackDeviceError::InvalidDeviceId:
        return "Устройство воспроизведения не открыто.";
    case PlaybackDeviceError::NotWaveFile:
        return "Файл не является звуковым файлом RIFF WAVE.";
    case PlaybackDeviceError::NoOutputDevice:
        return "В системе нет устройства вывода звука.";
    case PlaybackDeviceError::StartBeyondEnd:
        return "Начало воспроизводимого участка лежит за концом звукового файла.";
    case PlaybackDeviceError::BadRange:
        return "Неверные границы воспроизводимого участка.";
    case PlaybackDeviceError::ReadFailed:
        return "Не удалось прочитать звуковые данные из файла.";
    }
    // Reached for a value outside the enum's cases, which the caller treats as no text.
    return nullptr;
}

} // namespace

bool PlaybackGetErrorText(PlaybackError code, std::string& text)
{
    if (code == kPlaybackOk)
        return false;
    // code is rounded down to a multiple of kPlaybackErrorLayerSpan, so code = base + n, with n
    // the layer's own number.
    const PlaybackError base = code / kPlaybackErrorLayerSpan * kPlaybackErrorLayerSpan;
    const uint32_t n = code - base;
    const char* found = nullptr;
    if (code >= kPlaybackDeviceErrorBase && code < kPlaybackSystemErrorBase) {
        found = DeviceErrorText(static_cast<PlaybackDeviceError>(code - kPlaybackDeviceErrorBase));
    } else if (base == kPlaybackSystemErrorBase) {
        char buffer[256];
        // GNU strerror_r: returns the text, in buffer or a static string.
        found = strerror_r(static_cast<int>(n), buffer, sizeof buffer);
        // The "Unknown error N" text is treated as no text, so the caller falls back to its own
        // message.
        if (found && std::strncmp(found, "Unknown error", 13) != 0) {
            text = found;
            return true;
        }
        return false;
    } else if (base == kPlaybackSoundFileErrorBase && n > 0) {
        // sf_error_number answers every number; numbers it does not know share one text (and
        // numbers past its table also print a line of their own; the layer never produces them).
        found = sf_error_number(static_cast<int>(n));
        // The text sf_error_number shares among unknown numbers is dropped, so the caller uses its
        // own message.
        if (std::strncmp(found, "No error defined", 16) == 0)
            found = nullptr;
    } else if (base == kPlaybackPortAudioErrorBase) {
        // Reverses PortAudioErrorCode, which stored err - paNotInitialized as n.
        const PaError err = static_cast<PaError>(paNotInitialized + static_cast<int>(n));
        // Pa_GetErrorText answers every number; numbers it does not know share one text.
        found = err < 0 ? Pa_GetErrorText(err) : nullptr;
        // Compared by pointer with the text for a number below paNotInitialized, which stands for
        // the one text Pa_GetErrorText shares among unknown numbers.
        if (found == Pa_GetErrorText(paNotInitialized - 1))
            found = nullptr;
    }
    if (!found)
        return false;
    text = found;
    return true;
}
