// CXWave over a file that holds no RIFF WAVE form: FLAC, Ogg Vorbis, Opus, MP3, AIFF, CAF, W64,
// RF64 and whatever else libsndfile reads, through SndfileReader.
#include <algorithm>
#include <cctype>

#include "sound/block_decoder.h"
#include "sound/sndfile_reader.h"
#include "sound/synth_writer.h"
#include "sound/xwave.h"

namespace {

// Name endings of the formats libsndfile reads and the program offers besides WAV: a file with
// such a name that libsndfile refuses is refused with libsndfile's reason. Any other name keeps
// the chunk layer's refusal of a file that holds no RIFF WAVE form.
const char* const kSndfileExtensions[] = {"flac", "ogg", "oga", "opus", "mp3", "mp2", "aif", "aiff",
                                          "aifc", "caf", "w64", "rf64", "au", "snd"};

bool NamesSndfileFormat(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return false;
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return std::any_of(std::begin(kSndfileExtensions), std::end(kSndfileExtensions),
                       [&](const char* known) { return ext == known; });
}

} // namespace

bool CXWave::HoldsRiffWave()
{
    ChunkInfo ck{};
    ck.fccType = MakeFourCC('W', 'A', 'V', 'E');
    const bool found = hmmio->DescendRiff(ck) == 0;
    hmmio->Seek(0);
    return found;
}

bool CXWave::OpenThroughSndfile(bool& bRefusalShown)
{
    bRefusalShown = false;
    SndfileReader::Refusal refusal = SndfileReader::Refusal::None;
    std::string reason;
    auto reader = SndfileReader::Open(strPath, refusal, reason);
    if (!reader) {
        if (refusal == SndfileReader::Refusal::TooLong) {
            if (bShowMessages)
                ShowMessage("Звуковой файл слишком длинный: его отсчеты не помещаются в память.");
            bRefusalShown = true;
        } else if (NamesSndfileFormat(strPath)) {
            if (bShowMessages)
                ShowMessage("Звуковой файл не читается библиотекой libsndfile:\n" + reason);
            bRefusalShown = true;
        }
        return false;
    }
    // The synthesised file of such a source could not carry its rate (as for a WAV file).
    if (reader->Channels() > UINT16_MAX || !IsWritableSampleRate(static_cast<uint32_t>(reader->SampleRate()))) {
        if (bShowMessages)
            ShowMessage("Формат звукового файла не поддерживается.");
        bRefusalShown = true;
        return false;
    }

    ckRiff = ChunkInfo{};
    ckFormat = ChunkInfo{};
    ckData = ChunkInfo{};
    WaveFormat = WaveFormatEx{};
    WaveFormat.wFormatTag = reader->WaveFormatTag();
    WaveFormat.nChannels = static_cast<uint16_t>(reader->Channels());
    WaveFormat.nSamplesPerSec = static_cast<uint32_t>(reader->SampleRate());
    WaveFormat.wBitsPerSample = static_cast<uint16_t>(reader->BitsPerSample());
    WaveFormat.nBlockAlign = static_cast<uint16_t>(
        std::min<int64_t>(int64_t{WaveFormat.nChannels} * WaveFormat.wBitsPerSample / 8, UINT16_MAX));
    WaveFormat.nAvgBytesPerSec = static_cast<uint32_t>(
        std::min<uint64_t>(uint64_t{WaveFormat.nSamplesPerSec} * WaveFormat.nBlockAlign, UINT32_MAX));
    // The window holds one value per frame (see xwave.h).
    Layout = FrameLayout{SampleKind::Float32, 1, 4};
    bBlockCompressed = false;
    pDecoder.reset();
    // Positions are 32-bit frame indices; frames beyond the largest one cannot be addressed.
    nSampleCount = static_cast<int32_t>(std::min<int64_t>(reader->Frames(), INT32_MAX));
    pSndfile = std::move(reader);
    return true;
}

SndfileFormatNames CXWave::SndfileNames() const
{
    return bOpen && pSndfile ? pSndfile->Names() : SndfileFormatNames{};
}
