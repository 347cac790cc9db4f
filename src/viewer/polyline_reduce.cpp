#include "viewer/polyline_reduce.h"

#include <QPaintDevice>
#include <QPainter>
#include <cstdlib>
#include <limits>

namespace {

// Points kept at each end of a shortened run, and the shortest run worth shortening.
constexpr int kKeep = 2;
constexpr int kShortestRun = 2 * kKeep + 3;

// Rows between a and b.
int Rows(const QPoint& a, const QPoint& b)
{
    return std::abs(b.y() - a.y());
}

// Whether the run pIn[a .. b] (one column, a >= 2, b - a + 1 >= kShortestRun) may be replaced by
// kept[0 .. 5] = a, a + 1, the two extremes of the inner points, b - 1, b.
//
// The raster engine's state after a segment is its last pixel and direction, and the point the
// next segment starts from; a segment that moves at least two rows from where the previous one
// left off always leaves a new last pixel, so the next one starts at its end ("settled"). A
// segment that moves one row can leave the last pixel as it was, and the next segment then
// starts from the point before: three rows from a point leave at least two from such a start.
// With every joint the shortening touches settled, each segment starts where the full polyline's
// does, the segments into and out of the run are drawn as before, and the shortened path covers
// the same rows of the column. The inner points may lie outside the device: segments there are
// clipped, which resets the state, but both paths arrive at b - 1 settled.
bool SafeToShorten(const QPoint* pIn, int a, int b, const QRect& mergeArea, const QPoint* kept)
{
    for (const int i : {a - 2, a - 1, a, a + 1, b - 1, b}) {
        if (!mergeArea.contains(pIn[i]))
            return false;
    }
    // The two segments into the run: steep, and long enough to settle whatever came before.
    for (const int i : {a - 2, a - 1}) {
        if (Rows(pIn[i], pIn[i + 1]) < 3 || Rows(pIn[i], pIn[i + 1]) <= std::abs(pIn[i + 1].x() - pIn[i].x()))
            return false;
    }
    if (Rows(pIn[a], pIn[a + 1]) < 2 || Rows(pIn[b - 1], pIn[b]) < 2 || Rows(pIn[b - 2], pIn[b - 1]) < 3)
        return false;
    // The new segments kept[1] -> kept[2] -> kept[3] -> kept[4] start settled; one of length zero
    // changes nothing.
    for (int i = 1; i < 4; ++i) {
        if (kept[i] != kept[i + 1] && Rows(kept[i], kept[i + 1]) < 2)
            return false;
    }
    return true;
}

// Appends the run pIn[a .. b] (all on one column) to pOut, shortened when that is safe; runs
// are shortened only with two points before them in the copy (bMayShorten).
int AppendRun(const QPoint* pIn, int a, int b, bool bMayShorten, const QRect& mergeArea, QPoint* pOut, int nOut)
{
    if (bMayShorten && b - a + 1 >= kShortestRun) {
        const int from = a + kKeep, to = b - kKeep; // the inner points: from .. to
        int iLow = from, iHigh = from;
        for (int i = from + 1; i <= to; ++i) {
            if (pIn[i].y() < pIn[iLow].y())
                iLow = i;
            if (pIn[i].y() > pIn[iHigh].y())
                iHigh = i;
        }
        const QPoint kept[6] = {pIn[a], pIn[a + 1], pIn[iLow < iHigh ? iLow : iHigh],
                                pIn[iLow < iHigh ? iHigh : iLow], pIn[b - 1], pIn[b]};
        if (SafeToShorten(pIn, a, b, mergeArea, kept)) {
            for (const QPoint& p : kept)
                pOut[nOut++] = p;
            return nOut;
        }
    }
    for (int i = a; i <= b; ++i)
        pOut[nOut++] = pIn[i];
    return nOut;
}

} // namespace

int ReducePolyline(const QPoint* pIn, int n, int xMin, int xMax, const QRect& mergeArea, QPoint* pOut)
{
    for (int i = 1; i < n; ++i) {
        if (pIn[i].x() < pIn[i - 1].x()) {
            for (int k = 0; k < n; ++k)
                pOut[k] = pIn[k];
            return n;
        }
    }
    // Points [first, last] are the ones that can paint: the last one left of xMin, the first one
    // right of xMax and everything between.
    int first = 0;
    while (first + 1 < n && pIn[first + 1].x() < xMin)
        ++first;
    int last = n - 1;
    while (last - 1 >= first && pIn[last - 1].x() > xMax)
        --last;
    int nOut = 0;
    for (int a = first; a <= last;) {
        int b = a;
        while (b + 1 <= last && pIn[b + 1].x() == pIn[a].x())
            ++b;
        nOut = AppendRun(pIn, a, b, a - first >= 2, mergeArea, pOut, nOut);
        a = b + 1;
    }
    return nOut;
}

void DrawDensePolyline(QPainter& dc, const QPoint* pPoints, int n, QPoint* pWork)
{
    if (n <= 0)
        return;
    if (n > 1) {
        // The device's columns, with a margin; under a transform every point may paint and no
        // run is shortened.
        int xMin = std::numeric_limits<int>::min();
        int xMax = std::numeric_limits<int>::max();
        QRect mergeArea;
        const bool bDeviceCoordinates = dc.device() && dc.combinedTransform().isIdentity();
        if (bDeviceCoordinates) {
            xMin = -2;
            xMax = dc.device()->width() + 1;
            mergeArea = QRect(0, 0, dc.device()->width(), dc.device()->height());
        }
        const int nReduced = ReducePolyline(pPoints, n, xMin, xMax, mergeArea, pWork);
        if (bDeviceCoordinates && !dc.hasClipping()) {
            // The device rectangle clips nothing away, but with a rectangular clip of its own the
            // raster engine takes its direct path for RGB32 and ARGB32 images.
            dc.setClipRect(mergeArea);
            dc.drawPolyline(pWork, nReduced);
            dc.setClipping(false);
        } else {
            dc.drawPolyline(pWork, nReduced);
        }
    }
    // The raster engine leaves out the end pixel when the last segments have length zero (several
    // bins on the last column in fit mode); the last point is drawn in any case.
    dc.drawPoint(pPoints[n - 1]);
}
