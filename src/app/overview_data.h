// The waveform overview of a whole sound file: the smallest and the largest frame value (on the
// signed 16-bit scale, the mean of a frame's channels, as the analysis reads it) of each of a
// fixed number of equal stretches of the file, computed once when the file opens. The widget that draws it combines stretches into pixel
// columns; the functions at the end map between frames and columns and choose the time ticks.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Stretches of a file with at least this many frames; a shorter file has one stretch per frame.
inline constexpr int kOverviewStretches = 4096;

// The peaks of a file, filled from the start: stretches [0, Done()) are final. Written by one
// thread while others read what is done.
class OverviewPeaks {
public:
    // nFrames frames in nStretches stretches (nStretches = min(nFrames, kOverviewStretches)).
    explicit OverviewPeaks(int64_t nFrames);

    int64_t Frames() const { return nFrames; }
    int Stretches() const { return static_cast<int>(mins.size()); }
    // First frame of stretch s (s = Stretches() gives Frames()).
    int64_t StretchStart(int s) const;
    int Done() const { return nDone.load(std::memory_order_acquire); }
    int16_t Min(int s) const { return mins[static_cast<size_t>(s)]; }
    int16_t Max(int s) const { return maxs[static_cast<size_t>(s)]; }

    // For the computing thread: the peaks of stretch s, then how many are done.
    void Set(int s, int16_t lo, int16_t hi);
    void SetDone(int n) { nDone.store(n, std::memory_order_release); }

private:
    int64_t nFrames;
    std::vector<int16_t> mins;
    std::vector<int16_t> maxs;
    std::atomic<int> nDone{0};
};

// Reads the file at path (with the program's own reader, silently) and fills peaks stretch by
// stretch, in blocks of frames. Stops early, leaving the rest undone, once *pStop is true. Returns
// false when the file cannot be opened or holds another frame count than peaks.Frames().
bool ComputeOverview(const std::string& path, OverviewPeaks& peaks, const std::atomic<bool>* pStop);

// Pixel column of a frame in an overview width columns wide of a file of nFrames frames: frames
// [x·nFrames/width, (x+1)·nFrames/width) lie in column x. Clamped to [0, width - 1].
int OverviewColumnOf(int64_t frame, int64_t nFrames, int width);
// The frame at the left edge of column x (x may be a fraction of a column when a mouse stands
// between pixels: xNumerator / xDenominator), rounded to the nearest frame, clamped to [0, nFrames].
int64_t OverviewFrameAt(int64_t xNumerator, int64_t xDenominator, int64_t nFrames, int width);
// Columns [first, last) that show the window [pos, pos + n): from the column of its first frame to
// the column its end falls in, at least one column, cut at the overview's edges; first = last =
// width when the window lies wholly beyond the end.
struct ColumnSpan {
    int first;
    int last;
};
ColumnSpan OverviewWindowColumns(int64_t pos, int64_t n, int64_t nFrames, int width);
// The columns the window's marker is painted over: span widened to at least nLeast columns (to the
// right, or to the left at the overview's right edge), so that a window of a long file stays
// visible, also in the overview's first and last columns; within [0, width). A span beyond the end
// (first = width) stays as it is.
inline constexpr int kLeastMarkerColumns = 3;
ColumnSpan OverviewMarkerColumns(ColumnSpan span, int width, int nLeast = kLeastMarkerColumns);
// The spacing of time ticks, in seconds, for a file of seconds seconds shown width pixels wide:
// the smallest of 1, 2, 5 times a power of ten (from 1 ms up) that keeps ticks at least minPixels
// apart. 0 when there is nothing to tick (no duration or no width).
double OverviewTickSeconds(double seconds, int width, int minPixels);
