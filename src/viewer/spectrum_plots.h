// The two plots of a spectrum viewer, drawn with a QPainter over a plot area: the amplitude
// spectrum in dB below its largest bin with a grid every 10 dB, and the unwrapped phase spectrum
// in radians with its extremes written at the right edge. Each draws the H = N/2 bins as one
// polyline and allocates nothing per bin: the points go into a caller's buffer.
#pragma once

#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>

#include "engine/spectrum.h"

class QPainter;

// What a plot reads: the spectrum and the display settings.
struct PlotInput {
    const SpectrumBin* pBins = nullptr; // bins 0 .. nBins-1; null: no curve is drawn
    int nBins = 0;                      // H = N/2, 0 .. kSpectrumBins
    float fMaxAmplitude = 1e-30f;
    float fMaxPhase = 0.0f;
    float fMinPhase = -1e-30f;
    int nRangeDB = 100;
    bool bPixelMode = false;
    int nScrollPos = 0; // used in pixel mode only
};

// Colours (red, green, blue).
inline constexpr QRgb kAmplitudeBackground = 0xff007f00; // (0, 127, 0)
inline constexpr QRgb kGridColour = 0xff000000;          // (0, 0, 0)
inline constexpr QRgb kCurveColour = 0xffffff00;         // (255, 255, 0)
inline constexpr QRgb kPhaseBackground = 0xff003f00;     // (0, 63, 0)

// Draws the amplitude plot into client (client.topLeft() is the plot's (0, 0)): background, grid
// lines at GridY for 0, 10, ... below nRangeDB from x = 0 up to (not including) x = P, and the
// curve through the points of plot_geometry.h. pDrawPoints: room for in.nBins points; when null
// the curve is left out. The painter's pen is restored before returning.
void DrawAmplitudePlot(QPainter& dc, const QRect& client, const PlotInput& in, QPoint* pDrawPoints);

// Draws the phase plot into client: background, curve, and the labels of fMaxPhase (top-right)
// and fMinPhase (bottom-right, PhaseExtremeLabel) in the curve colour on cells of the background
// colour, their ink kPhaseLabelGap pixels inside the right edge.
void DrawPhasePlot(QPainter& dc, const QRect& client, const PlotInput& in, QPoint* pDrawPoints);

// The label of a phase extreme as the viewer writes it: plot::PhaseLabel's number with the decimal
// separator of the program's language and the unit translated ("-3,142 радиан", "-3.142 radians").
QString PhaseExtremeLabel(float fPhase);

// Pixels kept clear between a phase extreme's label and the plot's right edge.
inline constexpr int kPhaseLabelGap = 3;
