// The analysis window of CXWave: positioning it over the frames of the data chunk, and decoding
// sample values of a frame range for the analysis.
#include <algorithm>
#include <cstring>

#include "sound/xwave.h"

namespace {

const char* const kTailSeek = "\n\nПлохая ошибка.\nНе удалось провильно позиционироваться на сигнале.";
const char* const kTailRead = "\n\nПлохая ошибка.\nОшибка при чтении чанка данных с отсчетами сигнала.";

std::string PositMessage(int32_t state, const char* tail)
{
    return "PositWindow() = " + std::to_string(state) + tail;
}

// Float samples are clamped to this many full scales, so that any window transforms to finite
// values; NaN and infinities decode as 0.
constexpr double kFloatLimit = 1024.0;
constexpr int64_t kScratchBytes = 0x20000;

float FloatToScale(double v)
{
    if (!(v >= -kFloatLimit && v <= kFloatLimit)) // also false for NaN
        return v > kFloatLimit ? static_cast<float>(kFloatLimit * 32768.0)
               : v < -kFloatLimit ? static_cast<float>(-kFloatLimit * 32768.0)
                                  : 0.0f;
    return static_cast<float>(v * 32768.0);
}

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
    const int64_t b = WaveFormat.nBlockAlign;
    const int64_t W = nWindowBytes;
    if (!pWindow || W == 0)
        return state;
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

float CXWave::DecodeSample(const uint8_t* frame, int32_t channel) const
{
    const uint8_t* p = frame + int64_t{channel} * nBytesPerSample;
    switch (eSampleKind) {
    case SampleKind::Unsigned8:
        return static_cast<float>((int32_t{p[0]} - 128) * 256);
    case SampleKind::Int16:
        return static_cast<float>(static_cast<int16_t>(ReadLE16(p)));
    case SampleKind::Int24: {
        const int32_t v = static_cast<int32_t>((uint32_t{p[0]} << 8) | (uint32_t{p[1]} << 16) |
                                               (uint32_t{p[2]} << 24)) /
                          256;
        return static_cast<float>(v) / 256.0f;
    }
    case SampleKind::Int32:
        return static_cast<float>(static_cast<double>(static_cast<int32_t>(ReadLE32(p))) / 65536.0);
    case SampleKind::Float32: {
        const uint32_t bits = ReadLE32(p);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return FloatToScale(f);
    }
    case SampleKind::Float64: {
        const uint64_t bits = uint64_t{ReadLE32(p)} | (uint64_t{ReadLE32(p + 4)} << 32);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return FloatToScale(d);
    }
    case SampleKind::None:
        break;
    }
    return 0.0f;
}

void CXWave::DecodeWindowValues(int32_t nPos, int32_t nValues, FFTComplex* dest)
{
    if (nValues <= 0 || !dest)
        return;
    if (!bOpen || eSampleKind == SampleKind::None || nDecodeChannels <= 0) {
        for (int32_t n = 0; n < nValues; ++n)
            dest[n] = FFTComplex{0.0f, 0.0f};
        return;
    }
    const int64_t b = WaveFormat.nBlockAlign;
    const int64_t C = nDecodeChannels;
    const int64_t framesNeeded = (int64_t{nValues} + C - 1) / C;
    const int64_t windowStart = int64_t{nWindowCentre} - nWindowLength / 2;

    auto decodeFrames = [&](const uint8_t* frames, int64_t firstValue, int64_t lastValue) {
        // frames holds the frame of value firstValue first.
        const int64_t frameBase = firstValue / C;
        for (int64_t n = firstValue; n < lastValue; ++n) {
            // Frames outside the data are silence (value 0), also where a zero byte would
            // decode to something else (unsigned 8-bit).
            const int64_t fileFrame = nPos + n / C;
            if (fileFrame < 0 || fileFrame >= nSampleCount) {
                dest[n] = FFTComplex{0.0f, 0.0f};
                continue;
            }
            const uint8_t* frame = frames + (n / C - frameBase) * b;
            dest[n] = FFTComplex{DecodeSample(frame, static_cast<int32_t>(n % C)), 0.0f};
        }
    };

    if (pWindow && bWindowFilled && nWindowLength > 0 && nWindowBytes == int64_t{nWindowLength} * b &&
        nPos >= windowStart && nPos + framesNeeded <= windowStart + nWindowLength) {
        decodeFrames(pWindow + (nPos - windowStart) * b, 0, nValues);
        return;
    }

    // Only the frames inside the data are read; the values of the others are zero. So the work is
    // bounded by the data the file holds, however large nBlockAlign claims a frame to be.
    for (int32_t n = 0; n < nValues; ++n)
        dest[n] = FFTComplex{0.0f, 0.0f};
    const int64_t firstFrame = std::max<int64_t>(nPos, 0);
    const int64_t endFrame = std::min<int64_t>(int64_t{nPos} + framesNeeded, nSampleCount);
    if (firstFrame >= endFrame)
        return;
    if (!pScratch)
        pScratch.reset(new uint8_t[kScratchBytes]);
    const int64_t framesPerBlock = kScratchBytes / b; // at least 2: b <= 65535
    for (int64_t frame = firstFrame; frame < endFrame; frame += framesPerBlock) {
        const int64_t frames = std::min(framesPerBlock, endFrame - frame);
        ReadFramesZeroed(frame, frames, pScratch.get());
        const int64_t firstValue = (frame - nPos) * C;
        decodeFrames(pScratch.get(), firstValue, std::min<int64_t>(firstValue + frames * C, nValues));
    }
}
