// Drawing the plots' polylines of many points fast: dense ones (fit mode puts dozens of bins on each
// column) as a per-column envelope, sparse ones with the points outside the device left out.
#pragma once

#include <QPoint>

class QPainter;

// Copies the polyline pIn[0 .. n-1], whose x never decreases, into pOut (room for n points) and
// returns the number of points written. Points left of column xMin before the last of them, and
// points right of column xMax after the first of them, are left out: every segment between two of
// them lies outside the columns xMin .. xMax, so the copy paints the same pixels there.
// A polyline whose x decreases somewhere is copied unchanged.
int CullPolyline(const QPoint* pIn, int n, int xMin, int xMax, QPoint* pOut);

// The envelope of the polyline pIn[0 .. n-1] (x never decreasing) on the columns 0 .. width-1 and
// rows 0 .. height-1: for each column, the lowest and the highest row that the polyline paints
// there, as one vertical line (its top and bottom point) per column that it reaches, in pOut (room
// for 2*width points), in column order. Returns the number of lines.
//
// A column's rows are those of its own points and, for each segment that enters or leaves it, the
// rows that an aliased one-pixel line lights there when its pixels lie to the right of and below the
// mathematical line, as QPainter documents for aliased painting: a steep segment from a to b lights
// row r in column a.x + floor(|r - a.y| * dx / |dy|), a shallow one column c at row
// a.y +- floor((c - a.x) * |dy| / dx). Where the line passes exactly through a pixel corner, the
// raster engine's fixed-point stepping may light the pixel beside it instead, and whether a joint's
// pixel is drawn depends on its line state; neither reaches further than one row. So against the
// full polyline painted by Qt, each column's painted rows are one unbroken run in both pictures, and
// the two runs differ by at most one row at either end (tests/viewer/test_polyline_reduce.cpp). The
// envelope never depends on the line state that the raster engine carries from one segment to the
// next, which no Qt release promises to keep.
int PolylineEnvelope(const QPoint* pIn, int n, int width, int height, QPoint* pOut);

// Draws the polyline pPoints[0 .. n-1] (n >= 1, x never decreasing for the fast paths) with the
// painter's one-pixel pen, like drawPolyline followed by drawPoint(pPoints[n - 1]). pWork has room
// for n points. With an identity transform, a polyline with at least four points per column of the
// device on average is drawn as its envelope, one rectangle a pixel wide per column in the pen's
// colour (PolylineEnvelope: the same picture but for at most
// one row at either end of a column's run); a sparser one is drawn with the points outside the
// device's columns left out (the same pixels).
void DrawDensePolyline(QPainter& dc, const QPoint* pPoints, int n, QPoint* pWork);
