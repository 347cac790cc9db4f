#include "sound/xwave.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "sound/block_decoder.h"
#include "sound/sndfile_reader.h"
#include "sound/synth_writer.h"
#include "sound/user_notice.h"

namespace {

// Bytes 24 .. 39 of an extensible "fmt " chunk hold the sub-format GUID.
constexpr uint32_t kSubFormatOffset = 24;
constexpr uint32_t kExtensibleFmtBytes = 40;
} // namespace

CXWave::CXWave() = default;

CXWave::~CXWave()
{
    delete[] pWindow;
    pWindow = nullptr;
    if (bOpen)
        Close();
}

void CXWave::ShowMessage(const std::string& text)
{
    UserNotice().ShowMessage("Сообщение о звуковом файле - " + strPath + ":\n" + text, NoticeIcon::None);
}

bool CXWave::Open(std::string path)
{
    if (bOpen)
        Close();
    else
        Reset();
    strPath = std::move(path);
    bWindowFilled = false;
    bOpen = ParseFile();
    if (bOpen)
        FitWindowToFormat();
    return bOpen;
}

void CXWave::Reset()
{
    pDecoder.reset();
    pSndfile.reset();
    hmmio.reset();
    bOpen = false;
    Encoding = {};
    nWindowLength = 0;
}

bool CXWave::Close()
{
    uint32_t result = 5; // invalid handle: nothing is open
    pDecoder.reset();    // it reads through the file
    pSndfile.reset();    // libsndfile and its descriptor of the file
    if (hmmio) {
        result = hmmio->Close();
        hmmio.reset();
    }
    bOpen = false;
    Encoding = {};
    return !CheckMmioResult(result);
}

bool CXWave::CheckMmioResult(uint32_t code)
{
    if (code == 0)
        return false;
    char text[64];
    switch (code) {
    case kRiffErrCannotWrite:
        std::snprintf(text, sizeof text, "%li = MMIOERR_CANNOTWRITE", static_cast<long>(code));
        break;
    case kRiffErrCannotSeek:
        std::snprintf(text, sizeof text, "%li = MMIOERR_CANNOTSEEK", static_cast<long>(code));
        break;
    case kRiffErrChunkNotFound:
        std::snprintf(text, sizeof text, "%li = MMIOERR_CHUNKNOTFOUND", static_cast<long>(code));
        break;
    default:
        std::snprintf(text, sizeof text, "%s", "Неизвестная ошибка");
        break;
    }
    if (bShowMessages)
        ShowMessage(text);
    return true;
}

bool CXWave::ParseFile()
{
    if (!OpenMmio()) {
        if (bShowMessages)
            ShowMessage("Файл не открывается.");
        return false;
    }
    if (!HoldsRiffWave()) {
        bool bRefusalShown = false;
        if (OpenThroughSndfile(bRefusalShown))
            return true;
        if (bRefusalShown) {
            Close();
            return false;
        }
    }
    if (DescendWave() && ReadFormat() && DescendData() && OpenBlockDecoder()) {
        // A data chunk cut short by the end of the file holds the whole frames that are there; a
        // block-compressed one holds what its decoder counts in the bytes that are there.
        const uint64_t there = hmmio->Size() - ckData.dwDataOffset;
        const int64_t frames =
            pDecoder ? pDecoder->Frames()
                     : static_cast<int64_t>(std::min<uint64_t>(ckData.cksize, there) / WaveFormat.nBlockAlign);
        // Positions are 32-bit frame indices; frames beyond the largest one cannot be addressed.
        nSampleCount = static_cast<int32_t>(std::min<int64_t>(frames, INT32_MAX));
        return true;
    }
    Close();
    return false;
}

bool CXWave::OpenMmio()
{
    hmmio.reset();
    auto source = OpenRiffFileSource(strPath);
    if (!source)
        return false;
    hmmio = std::make_unique<RiffReader>(std::move(source));
    return true;
}

bool CXWave::DescendWave()
{
    ckRiff = ChunkInfo{};
    ckRiff.fccType = MakeFourCC('W', 'A', 'V', 'E');
    return !CheckMmioResult(hmmio->DescendRiff(ckRiff));
}

bool CXWave::ReadFormat()
{
    ckFormat = ChunkInfo{};
    ckFormat.ckid = MakeFourCC('f', 'm', 't', ' ');
    if (CheckMmioResult(hmmio->DescendChunk(ckFormat, ckRiff, true)))
        return false;
    // A format chunk cut off by the end of the file is found, and refused as unreadable below.
    const bool bFormatCut = uint64_t{ckFormat.dwDataOffset} + ckFormat.cksize > hmmio->Size();

    // The record holds the first 18 bytes; a shorter chunk leaves cbSize 0. Fewer than 16 bytes
    // leave the frame size undefined and are refused like an unreadable chunk.
    const char* const kFormatError = "Ошибка чтения звукового файла.\nНе читается чанк формата.";
    uint8_t raw[sizeof(WaveFormatEx)] = {};
    const int64_t wanted = std::min<int64_t>(ckFormat.cksize, sizeof raw);
    const int64_t got = ckFormat.cksize < 16 ? 0 : hmmio->Read(raw, wanted);
    WaveFormat.wFormatTag = ReadLE16(raw);
    WaveFormat.nChannels = ReadLE16(raw + 2);
    WaveFormat.nSamplesPerSec = ReadLE32(raw + 4);
    WaveFormat.nAvgBytesPerSec = ReadLE32(raw + 8);
    WaveFormat.nBlockAlign = ReadLE16(raw + 12);
    WaveFormat.wBitsPerSample = ReadLE16(raw + 14);
    WaveFormat.cbSize = ReadLE16(raw + 16);
    if (ckFormat.cksize < 16 || got != wanted || bFormatCut || WaveFormat.nBlockAlign == 0) {
        if (bShowMessages) {
            ShowMessage(kFormatError);
            if (got == -1)
                ShowMessage("Плохая ошибка.\nВозвращен код ошибки -1 при чтении чанка формата");
        }
        return false;
    }

    // The synthesised file of such a source could not carry its rate: none of 0, and its 16-bit
    // mono byte rate (2 x rate) must fit the 32-bit field.
    if (!IsWritableSampleRate(WaveFormat.nSamplesPerSec)) {
        if (bShowMessages)
            ShowMessage("Формат звукового файла не поддерживается.");
        return false;
    }

    uint8_t subFormat[16];
    const uint8_t* pSubFormat = nullptr;
    if (ckFormat.cksize >= kExtensibleFmtBytes &&
        hmmio->Seek(static_cast<int64_t>(ckFormat.dwDataOffset) + kSubFormatOffset) >= 0 &&
        hmmio->Read(subFormat, sizeof subFormat) == static_cast<int64_t>(sizeof subFormat))
        pSubFormat = subFormat;
    if (!SelectSampleKind(pSubFormat)) {
        if (bShowMessages)
            ShowMessage("Формат звукового файла не поддерживается.");
        return false;
    }
    // The search for the data goes on from the byte after the format data.
    hmmio->Seek(static_cast<int64_t>(ckFormat.dwDataOffset) + ckFormat.cksize);
    return true;
}

bool CXWave::SelectSampleKind(const uint8_t* subFormat)
{
    Layout = ClassifySampleFormat(WaveFormat.wFormatTag, WaveFormat.nChannels, WaveFormat.nBlockAlign,
                                  WaveFormat.wBitsPerSample, subFormat);
    bBlockCompressed = Layout.eKind == SampleKind::None && IsBlockCompressedTag(WaveFormat.wFormatTag) &&
                       WaveFormat.nChannels > 0;
    Encoding = Layout.eKind != SampleKind::None || bBlockCompressed
                   ? ResolveEncoding(Layout.eKind, WaveFormat.wFormatTag)
                   : ResolvedEncoding{};
    // The window of a block-compressed file holds decoded 16-bit frames.
    if (bBlockCompressed)
        Layout = FrameLayout{SampleKind::Int16, WaveFormat.nChannels, 2};
    return Layout.eKind != SampleKind::None;
}

bool CXWave::OpenBlockDecoder()
{
    pDecoder.reset();
    if (!bBlockCompressed)
        return true;
    std::vector<uint8_t> fmt(std::min<uint32_t>(ckFormat.cksize, 4096));
    const int64_t fmtAt = ckFormat.dwDataOffset;
    bool ok = hmmio->Seek(fmtAt) == fmtAt &&
              hmmio->Read(fmt.data(), static_cast<int64_t>(fmt.size())) == static_cast<int64_t>(fmt.size());
    // The "fact" chunk (frames of sound) lies after the format; the search ends at the RIFF end.
    std::vector<uint8_t> fact;
    ChunkInfo ckFact{};
    ckFact.ckid = MakeFourCC('f', 'a', 'c', 't');
    const int64_t afterFmt = int64_t{ckFormat.dwDataOffset} + ckFormat.cksize;
    if (ok && hmmio->Seek(afterFmt) == afterFmt && hmmio->DescendChunk(ckFact, ckRiff) == 0 && ckFact.cksize >= 4) {
        fact.resize(4);
        if (hmmio->Read(fact.data(), 4) != 4)
            fact.clear();
    }
    if (ok)
        pDecoder = BlockDecoder::Open(fmt, fact, *hmmio, ckData.dwDataOffset, ckData.cksize);
    if (!pDecoder) {
        if (bShowMessages)
            ShowMessage("Формат звукового файла не поддерживается.");
        return false;
    }
    return true;
}

int64_t CXWave::WindowFrameBytes() const
{
    return pSndfile ? 4 : pDecoder ? pDecoder->FrameBytes() : WaveFormat.nBlockAlign;
}

bool CXWave::DescendData()
{
    ckData = ChunkInfo{};
    ckData.ckid = MakeFourCC('d', 'a', 't', 'a');
    if (CheckMmioResult(hmmio->DescendChunk(ckData, ckRiff, true))) {
        nSampleCount = 0;
        return false;
    }
    return true;
}

void CXWave::FitWindowToFormat()
{
    if (nWindowLength == 0 || nWindowBytes == int64_t{nWindowLength} * WindowFrameBytes())
        return;
    delete[] pWindow;
    pWindow = nullptr;
    nWindowBytes = 0;
    const int64_t bytes = int64_t{nWindowLength} * WindowFrameBytes();
    if (bytes <= kMaxWindowBytes)
        pWindow = new (std::nothrow) uint8_t[bytes]();
    if (!pWindow) {
        nWindowLength = 0;
        return;
    }
    nWindowBytes = bytes;
}

bool CXWave::SetWindowLength(int32_t n)
{
    if (n < 2 || !bOpen || (n & 1))
        return false;
    if (n == nWindowLength)
        return true;
    delete[] pWindow;
    pWindow = nullptr;
    nWindowBytes = 0;
    nWindowLength = 0;
    const int64_t bytes = int64_t{n} * WindowFrameBytes();
    if (bytes > kMaxWindowBytes)
        return false;
    pWindow = new (std::nothrow) uint8_t[bytes];
    if (!pWindow)
        return false;
    nWindowLength = n;
    nWindowBytes = bytes;
    PositWindow(nWindowCentre);
    return true;
}
