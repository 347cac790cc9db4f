#include "viewer/polyline_reduce.h"

#include <QPaintDevice>
#include <QColor>
#include <QPainter>
#include <QRect>
#include <cmath>

namespace {

// Average number of points per column from which a polyline is drawn as its envelope.
constexpr int kDensePointsPerColumn = 4;

// The rows [lo, hi] lit so far in each column of the envelope, kept in the output buffer itself:
// column c's line is pOut[2c] (x, lo) .. pOut[2c + 1] (x, hi); lo > hi while the column is empty.
struct Columns {
    QPoint* p;
    int width;

    void Add(int c, long long lo, long long hi)
    {
        if (c < 0 || c >= width)
            return;
        if (lo < p[2 * c].y())
            p[2 * c].setY(static_cast<int>(lo));
        if (hi > p[2 * c + 1].y())
            p[2 * c + 1].setY(static_cast<int>(hi));
    }
};

// The rows of the segment a -> b (a.x < b.x) in the columns from a.x to b.x that are on the device.
// Aliased one-pixel lines light the pixels to the right of and below the mathematical line: a
// steep segment lights each row r in column a.x + floor(|r - a.y| * dx / |dy|), a shallow one each
// column c at row a.y +- floor((c - a.x) * |dy| / dx).
void AddSegment(Columns& cols, QPoint a, QPoint b, long long rowMin, long long rowMax)
{
    const long long dx = static_cast<long long>(b.x()) - a.x();
    const long long dy = static_cast<long long>(b.y()) - a.y();
    const long long D = dy < 0 ? -dy : dy;
    const int cFirst = a.x() > 0 ? a.x() : 0;
    const int cLast = b.x() < cols.width - 1 ? b.x() : cols.width - 1;
    for (int c = cFirst; c <= cLast; ++c) {
        const long long t = c - static_cast<long long>(a.x());
        long long kLo, kHi; // rows a.y +- k
        if (D > dx) {
            kLo = (t * D + dx - 1) / dx;
            kHi = ((t + 1) * D + dx - 1) / dx - 1;
            kHi = kHi < D ? kHi : D;
        } else {
            kLo = kHi = t * D / dx;
        }
        long long lo = dy < 0 ? a.y() - kHi : a.y() + kLo;
        long long hi = dy < 0 ? a.y() - kLo : a.y() + kHi;
        // Rows far off the device only need to reach past its edge.
        lo = lo < rowMin ? rowMin : (lo > rowMax ? rowMax : lo);
        hi = hi < rowMin ? rowMin : (hi > rowMax ? rowMax : hi);
        cols.Add(c, lo, hi);
    }
}

} // namespace

int CullPolyline(const QPoint* pIn, int n, int xMin, int xMax, QPoint* pOut)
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
    for (int i = first; i <= last; ++i)
        pOut[nOut++] = pIn[i];
    return nOut;
}

int PolylineEnvelope(const QPoint* pIn, int n, int width, int height, QPoint* pOut)
{
    if (n <= 0 || width <= 0 || height <= 0)
        return 0;
    // One row beyond each edge stands for everything further out.
    const long long rowMin = -1, rowMax = height;
    for (int c = 0; c < width; ++c) {
        pOut[2 * c] = QPoint(c, height + 1);
        pOut[2 * c + 1] = QPoint(c, -2);
    }
    Columns cols{pOut, width};
    const auto clampRow = [&](int y) { return y < rowMin ? rowMin : (y > rowMax ? rowMax : static_cast<long long>(y)); };
    for (int i = 0; i < n; ++i) {
        const long long y = clampRow(pIn[i].y());
        cols.Add(pIn[i].x(), y, y);
        if (i + 1 < n && pIn[i + 1].x() != pIn[i].x()) {
            if (pIn[i + 1].x() < 0 || pIn[i].x() >= width)
                continue; // the segment lies beside the device
            AddSegment(cols, pIn[i], pIn[i + 1], rowMin, rowMax);
        } else if (i + 1 < n) {
            // Same column: the vertical segment lights every row between the two points.
            const long long y2 = clampRow(pIn[i + 1].y());
            cols.Add(pIn[i].x(), y < y2 ? y : y2, y < y2 ? y2 : y);
        }
    }
    // Keep the columns that have rows on the device, clipped to it, packed in order.
    int nLines = 0;
    for (int c = 0; c < width; ++c) {
        int lo = pOut[2 * c].y(), hi = pOut[2 * c + 1].y();
        if (lo > hi || hi < 0 || lo >= height)
            continue;
        lo = lo < 0 ? 0 : lo;
        hi = hi >= height ? height - 1 : hi;
        pOut[2 * nLines] = QPoint(c, lo);
        pOut[2 * nLines + 1] = QPoint(c, hi);
        ++nLines;
    }
    return nLines;
}

void DrawDensePolyline(QPainter& dc, const QPoint* pPoints, int n, QPoint* pWork)
{
    if (n <= 0)
        return;
    const bool bDeviceCoordinates = dc.device() && dc.combinedTransform().isIdentity();
    if (n > 1 && bDeviceCoordinates) {
        const int width = dc.device()->width(), height = dc.device()->height();
        bool bOrdered = true;
        int nOnDevice = 0;
        for (int i = 0; i < n; ++i) {
            if (i > 0 && pPoints[i].x() < pPoints[i - 1].x())
                bOrdered = false;
            if (pPoints[i].x() >= 0 && pPoints[i].x() < width)
                ++nOnDevice;
        }
        const QRect device(0, 0, width, height);
        // The device rectangle clips nothing away, but with a rectangular clip of its own the raster
        // engine takes its direct path for RGB32 and ARGB32 images.
        const bool bClip = !dc.hasClipping();
        if (bClip)
            dc.setClipRect(device);
        if (bOrdered && width > 0 && nOnDevice >= kDensePointsPerColumn * width) {
            // Each column's run as a one-pixel-wide rectangle in the pen's colour: the raster
            // engine fills a solid rectangle straight into the image, where a vertical line would
            // go through one span per row.
            const int nLines = PolylineEnvelope(pPoints, n, width, height, pWork);
            const QColor colour = dc.pen().color();
            for (int i = 0; i < nLines; ++i) {
                const QPoint top = pWork[2 * i], bottom = pWork[2 * i + 1];
                dc.fillRect(QRect(top.x(), top.y(), 1, bottom.y() - top.y() + 1), colour);
            }
        } else {
            const int nCulled = CullPolyline(pPoints, n, -2, width + 1, pWork);
            dc.drawPolyline(pWork, nCulled);
        }
        if (bClip)
            dc.setClipping(false);
    } else if (n > 1) {
        dc.drawPolyline(pPoints, n);
    }
    // The raster engine leaves out the end pixel when the last segments have length zero (several
    // bins on the last column in fit mode); the last point is drawn in any case.
    dc.drawPoint(pPoints[n - 1]);
}
