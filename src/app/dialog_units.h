// Dialog units: control geometry given in units of the dialog font, so that a dialog keeps its look
// at any font size. One horizontal unit is a quarter of the font's average character width, one
// vertical unit an eighth of its height.
#pragma once

#include <QRect>
#include <QString>

class QFont;

struct DialogBaseUnits {
    int cx; // average character width in pixels: half the rounded-up width of a letter pair
    int cy; // character cell height in pixels (ascent + descent)
};

// The letters whose average width makes the horizontal unit: the Latin and the Russian alphabets,
// capitals and small letters. The dialog's texts are Russian, and in most Linux fonts Cyrillic
// letters are wider than Latin ones; an average over Latin alone would cut the texts short.
const QString& BaseUnitAlphabet();

// The base units of a font: cx is (w / pairs + 1) / 2 where w is the width of BaseUnitAlphabet()
// side by side and pairs half its letter count; cy is the font's height.
DialogBaseUnits BaseUnitsOf(const QFont& font);

// n * numerator / denominator rounded to the nearest integer, halves away from zero.
int MulDivRound(int n, int numerator, int denominator);

// Horizontal and vertical dialog units to pixels.
inline int DluToPixelsX(int x, DialogBaseUnits base) { return MulDivRound(x, base.cx, 4); }
inline int DluToPixelsY(int y, DialogBaseUnits base) { return MulDivRound(y, base.cy, 8); }

// A rectangle in dialog units (position and size each converted on their own) to pixels.
QRect DluRectToPixels(const QRect& dlu, DialogBaseUnits base);
