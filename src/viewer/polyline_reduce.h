// A polyline of many points reduced to fewer points that paint the same pixels with an aliased
// one-pixel pen, for the spectrum plots, whose fit mode puts dozens of bins on each column.
#pragma once

#include <QPoint>
#include <QRect>

class QPainter;

// Copies the polyline pIn[0 .. n-1], whose x never decreases, into pOut (room for n points) and
// returns the number of points written.
//
// Points left of column xMin before the last of them, and points right of column xMax after the
// first of them, are left out: every segment between two of them lies outside the columns
// xMin .. xMax.
//
// A run of adjacent points on one column is shortened to its first two points, the highest and
// the lowest of the others (in the order they come) and its last two points, when that is sure
// to paint the same pixels: the column's segments cover the rows from the lowest to the highest
// point either way. The raster engine's one-pixel lines carry state from segment to segment (the
// direction and last pixel of the previous segment decide whether a joint's pixel is drawn, and a
// segment that adds no new last pixel leaves the next one starting from an earlier point), so a
// run is shortened only where that state is the same at each kept joint: the segments into, out
// of and at the ends of the run move at least two rows (three where an earlier point might still
// be the start), the two segments into the run are steeper than 45 degrees, the new segments move
// two rows or none, and the kept points lie inside mergeArea, where nothing is clipped. Other runs
// are copied as they are. An empty mergeArea shortens nothing.
//
// A polyline whose x decreases somewhere is copied unchanged.
int ReducePolyline(const QPoint* pIn, int n, int xMin, int xMax, const QRect& mergeArea, QPoint* pOut);

// Draws the polyline pPoints[0 .. n-1] (n >= 1) with the painter's pen as drawPolyline followed by
// drawPoint(pPoints[n - 1]) would: the same pixels, in a fraction of the time for the plots' dense
// polylines. pWork has room for n points. With an identity transform the polyline is reduced to
// the device's columns and its runs shortened within the device, and the pixels are written
// under a clip rectangle of the device's size, which lets the raster engine write a one-pixel
// line's pixels straight into the image instead of one span at a time.
void DrawDensePolyline(QPainter& dc, const QPoint* pPoints, int n, QPoint* pWork);
