// Dialog units: control geometry given in units of the dialog font, so that a dialog keeps its look
// at any font size. One horizontal unit is a quarter of the font's average character width, one
// vertical unit an eighth of its height.
#pragma once

#include <QRect>

class QFont;

struct DialogBaseUnits {
    int cx; // average character width in pixels: half the rounded-up width of a letter pair
    int cy; // character cell height in pixels (ascent + descent)
};

// The base units of a font: cx is (w / 26 + 1) / 2 where w is the width of the 52 letters
// "A".."Z" "a".."z" side by side; cy is the font's height.
DialogBaseUnits BaseUnitsOf(const QFont& font);

// n * numerator / denominator rounded to the nearest integer, halves away from zero.
int MulDivRound(int n, int numerator, int denominator);

// Horizontal and vertical dialog units to pixels.
inline int DluToPixelsX(int x, DialogBaseUnits base) { return MulDivRound(x, base.cx, 4); }
inline int DluToPixelsY(int y, DialogBaseUnits base) { return MulDivRound(y, base.cy, 8); }

// A rectangle in dialog units (position and size each converted on their own) to pixels.
QRect DluRectToPixels(const QRect& dlu, DialogBaseUnits base);
