#include "viewer/polyline_reduce.h"

namespace {

// Points kept at each end of a run. The raster engine's one-pixel lines take the direction of the
// segments next to a joint into account, so the segments that join the run to its neighbours and
// a few next to them stay as they are.
constexpr int kKeep = 4;

// Appends the run pIn[a .. b] (all on one column) to pOut, reduced when it is long.
int AppendRun(const QPoint* pIn, int a, int b, QPoint* pOut, int nOut)
{
    if (b - a + 1 <= 2 * kKeep + 2) {
        for (int i = a; i <= b; ++i)
            pOut[nOut++] = pIn[i];
        return nOut;
    }
    const int from = a + kKeep, to = b - kKeep; // the inner points: from .. to
    int iLow = from, iHigh = from;
    for (int i = from + 1; i <= to; ++i) {
        if (pIn[i].y() < pIn[iLow].y())
            iLow = i;
        if (pIn[i].y() > pIn[iHigh].y())
            iHigh = i;
    }
    for (int i = a; i < from; ++i)
        pOut[nOut++] = pIn[i];
    pOut[nOut++] = pIn[iLow < iHigh ? iLow : iHigh];
    pOut[nOut++] = pIn[iLow < iHigh ? iHigh : iLow];
    for (int i = to + 1; i <= b; ++i)
        pOut[nOut++] = pIn[i];
    return nOut;
}

} // namespace

int ReducePolyline(const QPoint* pIn, int n, int xMin, int xMax, QPoint* pOut)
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
        nOut = AppendRun(pIn, a, b, pOut, nOut);
        a = b + 1;
    }
    return nOut;
}
