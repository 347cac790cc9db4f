// The samples of every channel of a range of frames, beside the channel means of the analysis
// window (xwave_window.cpp).
#include <algorithm>
#include <memory>

#include "sound/sndfile_reader.h"
#include "sound/xwave.h"

void CXWave::DecodeChannelSamples(int64_t nFirst, int64_t nCount, double* dest)
{
    const int32_t nChannels = WaveFormat.nChannels;
    if (nCount <= 0 || !dest)
        return;
    std::fill_n(dest, nCount * nChannels, 0.0);
    if (!bOpen || nChannels == 0)
        return;
    if (pSndfile)
        return pSndfile->ReadChannelSamples(strPath, nFirst, nCount, dest);
    if (Layout.eKind == SampleKind::None || Layout.nChannels != nChannels)
        return;
    // Only frames inside the data are read, a block at a time, so the work is bounded by the data
    // the file holds.
    const int64_t b = WindowFrameBytes();
    const int64_t lo = std::max<int64_t>(nFirst, 0);
    const int64_t hi = std::min<int64_t>(nFirst + nCount, nSampleCount);
    const int64_t framesPerBlock = std::max<int64_t>(1, 0x20000 / b);
    std::unique_ptr<uint8_t[]> block(new uint8_t[static_cast<size_t>(framesPerBlock * b)]);
    for (int64_t frame = lo; frame < hi; frame += framesPerBlock) {
        const int64_t frames = std::min(framesPerBlock, hi - frame);
        ReadFramesZeroed(frame, frames, block.get());
        for (int64_t i = 0; i < frames; ++i)
            for (int32_t c = 0; c < nChannels; ++c)
                dest[(frame + i - nFirst) * nChannels + c] =
                    SampleValue(Layout.eKind, block.get() + i * b + int64_t{c} * Layout.nBytesPerSample);
    }
}
