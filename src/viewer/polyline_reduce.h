// A polyline of many points reduced to fewer points that paint the same pixels with an aliased
// one-pixel pen, for the spectrum plots, whose fit mode puts dozens of bins on each column.
#pragma once

#include <QPoint>

// Copies the polyline pIn[0 .. n-1], whose x never decreases, into pOut (room for n points) and
// returns the number of points written. Within every run of more than ten adjacent points on one
// column, the first four, the highest and the lowest of the others (in the order they come) and
// the last four are kept: the column's segments cover the rows from the lowest to the highest
// point either way, and the segments that join the run to its neighbours stay as they are.
// Points left of column xMin before the last of them, and points right of column xMax after the
// first of them, are left out: every segment between two of them lies outside the columns
// xMin .. xMax. A polyline whose x decreases somewhere is copied unchanged.
int ReducePolyline(const QPoint* pIn, int n, int xMin, int xMax, QPoint* pOut);
