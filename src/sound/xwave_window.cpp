// The analysis window of CXWave: positioning it over the frames of the data chunk, and decoding
// sample values of a frame range for the analysis.
#include <algorithm>
#include <cstring>

#include "sound/block_decoder.h"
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
    if (pDecoder && bOpen && W == int64_t{nWindowLength} * b) {
        // A block-compressed file: the window holds its decoded frames.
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

    if (state == -1) {
        const int64_t L = -S;
        if (L >= W) {
            std::memset(pWindow, 0, static_cast<size_t>(W));
            bWindowFilled = true;
            return state;
        }
        std::memset(pWindow, 0, static_cast<size_t>(L));
        if (hmmio->Seek(D) != D && bShowMessages)
            ShowMessage(PositMessage(state, kTailSeek));
        int64_t got = hmmio->Read(pWindow + L, W - L);
        if (got < 0) {
            if (bShowMessages)
                ShowMessage(PositMessage(state, kTailRead));
            got = 0;
        }
        // Bytes the file did not deliver are zero, never left from an earlier window.
        std::memset(pWindow + L + got, 0, static_cast<size_t>(W - L - got));
    } else if (state == 0) {
        if (hmmio->Seek(D + S) != D + S && bShowMessages)
            ShowMessage(PositMessage(state, kTailSeek));
        int64_t got = hmmio->Read(pWindow, W);
        if (got != W && bShowMessages)
            ShowMessage(PositMessage(state, kTailRead));
        got = std::max<int64_t>(got, 0);
        std::memset(pWindow + got, 0, static_cast<size_t>(W - got));
    } else {
        // Only the bytes of whole frames inside the data chunk are read; everything before the
        // first frame and after the last one is zero.
        const int64_t lead = std::min(std::max<int64_t>(-S, 0), W);
        const int64_t from = std::max<int64_t>(S, 0);
        const int64_t count = std::min(S + W, dataBytes) - from;
        std::memset(pWindow, 0, static_cast<size_t>(W));
        if (count > 0) {
            const int64_t landed = hmmio->Seek(D + from);
            if (landed >= 0) {
                if (landed != D + from && bShowMessages)
                    ShowMessage(PositMessage(state, kTailSeek));
                const int64_t got = hmmio->Read(pWindow + lead, count);
                if (got < 0) {
                    if (bShowMessages)
                        ShowMessage(PositMessage(state, kTailRead));
                    std::memset(pWindow + lead, 0, static_cast<size_t>(count));
                } else {
                    std::memset(pWindow + lead + got, 0, static_cast<size_t>(count - got));
                }
            }
        }
    }
    bWindowFilled = true;
    return state;
}

void CXWave::ReadFramesZeroed(int64_t first, int64_t count, uint8_t* dest)
{
    if (pDecoder)
        return pDecoder->ReadFrames(first, count, dest);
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
    // frames holds the frame firstFrame first; values for frames [from, to).
    auto decodeFrames = [&](const uint8_t* frames, int64_t from, int64_t to) {
        for (int64_t f = from; f < to; ++f)
            dest[f - nPos].re = FrameValue(Layout, frames + (f - from) * b);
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
