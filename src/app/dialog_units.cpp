/*
 * Measures a font to get dialog base units and converts dialog-unit coordinates to pixels with
 * rounded integer arithmetic.
 */
#include "app/dialog_units.h"

#include <QFont>
#include <QFontMetrics>

const QString& BaseUnitAlphabet()
{
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") +
        QString::fromUtf8("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя");
    return letters;
}

DialogBaseUnits BaseUnitsOf(const QFont& font)
{
    const QFontMetrics metrics(font);
    const QString& letters = BaseUnitAlphabet();
    const int w = metrics.horizontalAdvance(letters);
    const int pairs = static_cast<int>(letters.size()) / 2;
    // Example: the 118 letters make 59 pairs; a width of 1180 pixels gives 1180 / 59 = 20 per pair
    // and (20 + 1) / 2 = 10 per character.
    return DialogBaseUnits{(w / pairs + 1) / 2, metrics.height()};
}

int MulDivRound(int n, int numerator, int denominator)
{
    const long long product = static_cast<long long>(n) * numerator;
    const long long half = denominator / 2;
    // The product is computed in 64 bits, so it cannot overflow int. Halves move away from zero: 6
    // * 1 / 4 gives (6 + 2) / 4 = 2, and -6 gives -2.
    const long long q = product >= 0 ? (product + half) / denominator : (product - half) / denominator;
    return static_cast<int>(q);
}

QRect DluRectToPixels(const QRect& dlu, DialogBaseUnits base)
{
    return QRect(DluToPixelsX(dlu.x(), base), DluToPixelsY(dlu.y(), base),
                 DluToPixelsX(dlu.width(), base), DluToPixelsY(dlu.height(), base));
}
