// The analysis window of CXWave: positioning it over the frames of the data chunk, and decoding
// sample values of a frame range for the analysis.
#include <algorithm>
#include <cstring>

#include "sound/block_decoder.h"
#include "sound/sndfile_reader.h"
#include "sound/xwave.h"

namespace {

const char* const kTailSeek = "\n\nПлохая ошибка.\nНе удалось провильно позиционироваться на сигнале.";
const char* const kTailRead = "\n\nПлохая ошибка.\nОшибка при чтении чанка данных с отсчетами сигнала.";

std::string PositMessage(int32_t state, const char* tail)
{
    return "PositWindow() = " + std::to_string(state) + tail;
}

constexpr int64_t kScratchBytes = 0x20000;

} // namespace

int32_t CXWave::PositWindow(int32_t centre)
{
    nWindowCentre = centre;
    const int64_t half = nWindowLength / 2;
    const int64_t start = int64_t{centre} - half;
    const int64_t end = int64_t{centre} + half;
    int32_t state = 0;
    if (start < 0)
        state = -1;
    if (end >= nSampleCount)
        state = 1;

    bWindowFilled = false;
    const int64_t b = WindowFrameBytes();
    const int64_t W = nWindowBytes;
    if (!pWindow || W == 0)
        return state;
    if ((pDecoder || pSndfile) && bOpen && W == int64_t{nWindowLength} * b) {
        // A block-compressed file or one read through libsndfile: the window holds its decoded
        // frames.
        ReadFramesZeroed(start, nWindowLength, pWindow);
        bWindowFilled = true;
        return state;
    }
    if (!bOpen || !hmmio || W != int64_t{nWindowLength} * b) {
        std::memset(pWindow, 0, static_cast<size_t>(W));
        return state;
    }
    const int64_t S = start * b;
    const int64_t D = ckData.dwDataOffset;
    const int64_t dataBytes = int64_t{nSampleCount} * b;

    // One path for the three states: only the bytes of whole frames inside the data are read, in
    // one seek and one read; the bytes before the first frame (lead) and after the last one are
    // zero, as is whatever the file does not deliver. A window entirely outside the data touches
    // no file. The state chooses the message, and only in state 0, where the whole window lies in
    // the data, is a short read an error.
    const int64_t lead = std::min(std::max<int64_t>(-S, 0), W);
    const int64_t from = std::max<int64_t>(S, 0);
    const int64_t count = std::max<int64_t>(std::min(S + W, dataBytes) - from, 0);
    std::memset(pWindow, 0, static_cast<size_t>(lead));
    int64_t got = 0;
    if (count > 0) {
        const int64_t landed = hmmio->Seek(D + from);
        // A failed seek at the end of the data (state 1) is silent: that window is simply zero.
        if (landed != D + from && !(state == 1 && landed < 0) && bShowMessages)
            ShowMessage(PositMessage(state, kTailSeek));
        if (landed >= 0) {
            got = hmmio->Read(pWindow + lead, count);
            if ((got < 0 || (state == 0 && got != count)) && bShowMessages)
                ShowMessage(PositMessage(state, kTailRead));
            got = std::max<int64_t>(got, 0);
        }
    }
    std::memset(pWindow + lead + got, 0, static_cast<size_t>(W - lead - got));
    bWindowFilled = true;
    return state;
}

void CXWave::ReadFramesZeroed(int64_t first, int64_t count, uint8_t* dest)
{
    if (pDecoder)
        return pDecoder->ReadFrames(first, count, dest);
    if (pSndfile)
        return pSndfile->ReadValueBytes(first, count, dest);
    const int64_t b = WaveFormat.nBlockAlign;
    std::memset(dest, 0, static_cast<size_t>(count * b));
    const int64_t lo = std::max<int64_t>(first, 0);
    const int64_t hi = std::min<int64_t>(first + count, nSampleCount);
    if (lo >= hi || !hmmio)
        return;
    const int64_t at = int64_t{ckData.dwDataOffset} + lo * b;
    if (hmmio->Seek(at) != at)
        return;
    uint8_t* out = dest + (lo - first) * b;
    const int64_t got = hmmio->Read(out, (hi - lo) * b);
    if (got < 0)
        std::memset(out, 0, static_cast<size_t>((hi - lo) * b));
}

void CXWave::DecodeWindowValues(int32_t nPos, int32_t nValues, FFTComplex* dest)
{
    if (nValues <= 0 || !dest)
        return;
    for (int32_t n = 0; n < nValues; ++n)
        dest[n] = FFTComplex{0.0f, 0.0f};
    if (!bOpen || Layout.eKind == SampleKind::None)
        return;
    const int64_t b = WindowFrameBytes();
    const int64_t windowStart = int64_t{nWindowCentre} - nWindowLength / 2;
    // Frames outside the data are silence (value 0), also where a zero byte would decode to
    // something else (unsigned 8-bit, G.711); only frames inside it are decoded.
    const int64_t firstFrame = std::max<int64_t>(nPos, 0);
    const int64_t endFrame = std::min<int64_t>(int64_t{nPos} + nValues, nSampleCount);
    if (firstFrame >= endFrame)
        return;
    // frames holds the frame from first; values for frames [from, to), decoded a block at a time
    // into the real parts.
    auto decodeFrames = [&](const uint8_t* frames, int64_t from, int64_t to) {
        float values[1024];
        for (int64_t f = from; f < to; f += 1024) {
            const int64_t count = std::min<int64_t>(1024, to - f);
            FrameValues(Layout, frames + (f - from) * b, b, count, values);
            for (int64_t i = 0; i < count; ++i)
                dest[f - nPos + i].re = values[i];
        }
    };

    if (pWindow && bWindowFilled && nWindowLength > 0 && nWindowBytes == int64_t{nWindowLength} * b &&
        nPos >= windowStart && int64_t{nPos} + nValues <= windowStart + nWindowLength) {
        decodeFrames(pWindow + (firstFrame - windowStart) * b, firstFrame, endFrame);
        return;
    }

    // Read from the file in blocks. Only the frames inside the data are read, so the work is
    // bounded by the data the file holds, however large nBlockAlign claims a frame to be.
    if (!pScratch)
        pScratch.reset(new uint8_t[kScratchBytes]);
    const int64_t framesPerBlock = kScratchBytes / b; // at least 1: b <= 131070
    for (int64_t frame = firstFrame; frame < endFrame; frame += framesPerBlock) {
        const int64_t frames = std::min(framesPerBlock, endFrame - frame);
        ReadFramesZeroed(frame, frames, pScratch.get());
        decodeFrames(pScratch.get(), frame, frame + frames);
    }
}
