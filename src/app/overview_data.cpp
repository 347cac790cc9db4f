/*
 * Reduces a sound file to a minimum and maximum per stretch for an overview strip, and maps
 * between frames and pixel columns. OverviewPeaks splits the frames into at most
 * kOverviewStretches stretches. ComputeOverview decodes the file in blocks, stores each stretch's
 * range as int16, reports progress through SetDone every 32 stretches and can be stopped through
 * pStop. The free functions convert frames to columns and back, give a window's column span and
 * choose a round tick step.
 */
#include "app/overview_data.h"

#include <algorithm>
#include <cmath>

#include "sound/xwave.h"

OverviewPeaks::OverviewPeaks(int64_t nFrames_) : nFrames(std::max<int64_t>(nFrames_, 0))
{
    // A file with fewer frames than kOverviewStretches gets one stretch per frame, so no stretch
    // is empty, and zero frames give no stretches.
    const auto n = static_cast<size_t>(std::min<int64_t>(nFrames, kOverviewStretches));
    mins.assign(n, 0);
    maxs.assign(n, 0);
}

int64_t OverviewPeaks::StretchStart(int s) const
{
    // Example: 1000 frames in 4 stretches start at 0, 250, 500 and 750, and s = 4 gives 1000, the
    // end.
    return nFrames * s / std::max(Stretches(), 1);
}

void OverviewPeaks::Set(int s, int16_t lo, int16_t hi)
{
    mins[static_cast<size_t>(s)] = lo;
    maxs[static_cast<size_t>(s)] = hi;
}

bool ComputeOverview(const std::string& path, OverviewPeaks& peaks, const std::atomic<bool>* pStop)
{
    CXWave wave;
    wave.bShowMessages = false;
    if (!wave.Open(path) || wave.GetSampleCount() != peaks.Frames())
        return false;
    // One value per frame, the mean of its channels: the value the analysis transforms.
    constexpr int64_t kBlockFrames = 16384;
    std::vector<FFTComplex> values(static_cast<size_t>(kBlockFrames));

    int64_t blockStart = 0;
    int64_t blockEnd = 0; // frames [blockStart, blockEnd) are decoded in values
    for (int s = 0; s < peaks.Stretches(); ++s) {
        if (pStop && pStop->load(std::memory_order_relaxed))
            return true;
        const int64_t first = peaks.StretchStart(s);
        const int64_t last = peaks.StretchStart(s + 1);
        float lo = 0.0f;
        float hi = 0.0f;
        bool any = false;
        for (int64_t f = first; f < last; ++f) {
            // A block is decoded only when the frame passes the decoded range; it starts at that
            // frame and is cut at the file's end.
            if (f >= blockEnd) {
                blockStart = f;
                blockEnd = std::min(f + kBlockFrames, peaks.Frames());
                wave.DecodeWindowValues(static_cast<int32_t>(blockStart),
                                        static_cast<int32_t>(blockEnd - blockStart), values.data());
            }
            const float v = values[static_cast<size_t>(f - blockStart)].re;
            lo = any ? std::min(lo, v) : v;
            hi = any ? std::max(hi, v) : v;
            any = true;
        }
        auto toSample = [](float v) {
            return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
        };
        peaks.Set(s, toSample(lo), toSample(hi));
        if ((s & 31) == 31 || s + 1 == peaks.Stretches())
            peaks.SetDone(s + 1);
    }
    return true;
}

int OverviewColumnOf(int64_t frame, int64_t nFrames, int width)
{
    if (width <= 0 || nFrames <= 0)
        return 0;
    const int64_t x = frame < 0 ? 0 : frame * width / nFrames;
    return static_cast<int>(std::clamp<int64_t>(x, 0, width - 1));
}

int64_t OverviewFrameAt(int64_t xNumerator, int64_t xDenominator, int64_t nFrames, int width)
{
    if (width <= 0 || nFrames <= 0 || xDenominator <= 0)
        return 0;
    const int64_t den = xDenominator * width;
    const int64_t num = xNumerator * nFrames;
    const int64_t frame = num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
    return std::clamp<int64_t>(frame, 0, nFrames);
}

ColumnSpan OverviewWindowColumns(int64_t pos, int64_t n, int64_t nFrames, int width)
{
    if (width <= 0 || nFrames <= 0)
        return {0, 0};
    if (pos >= nFrames)
        return {width, width};
    const int first = OverviewColumnOf(pos, nFrames, width);
    // Up to the column where the window's end (cut at the file's end) lies, that column included
    // when the end lies inside it.
    const int64_t end = std::min(pos + std::max<int64_t>(n, 1), nFrames);
    // This is a ceiling division. Example: pos 0, n 1024, 10000 frames and width 100 give first 0
    // and last (102400 + 9999) / 10000 = 11, so columns 0 to 10.
    const int64_t last = (end * width + nFrames - 1) / nFrames;
    return {first, static_cast<int>(std::clamp<int64_t>(last, first + 1, width))};
}

ColumnSpan OverviewMarkerColumns(ColumnSpan span, int width, int nLeast)
{
    if (span.first >= width || span.last - span.first >= nLeast)
        return span;
    span.last = std::min(width, span.first + nLeast);
    span.first = std::max(0, span.last - nLeast);
    return span;
}

double OverviewTickSeconds(double seconds, int width, int minPixels)
{
    if (!(seconds > 0.0) || width <= 0)
        return 0.0;
    const double pixelsPerSecond = width / seconds;
    for (int exponent = -3; exponent <= 7; ++exponent) {
        const double decade = std::pow(10.0, exponent);
        for (double mantissa : {1.0, 2.0, 5.0}) {
            const double step = mantissa * decade;
            // The result is the first step of 1, 2 or 5 times a power of ten that leaves minPixels
            // between ticks. Example: 60 s over 600 px with minPixels 50 gives 10 px/s, and 5 s is
            // the first step to reach 50 px.
            if (step * pixelsPerSecond >= minPixels)
                return step;
        }
    }
    return 0.0;
}
