/*
 * Turns the float field's value into text and back. Formatting runs snprintf with the calling
 * thread set to the C locale, so the point never depends on the user's locale, and the language
 * variant then swaps that point for a comma in Russian. Reading goes through ReadFactor on at most
 * kMaxFloatTextChars characters. IsIncompleteNumber builds on ParseFloatField and tests its two
 * patterns only after a parse has failed.
 */
#include "app/float_text.h"

#include <cstdio>
#include <locale.h>

#include <QByteArray>
#include <QRegularExpression>

#include "core/number_text.h"

namespace {

// Runs f with the calling thread switched to the C locale, so the decimal point is always '.'.
template <typename F>
auto WithCLocale(F f)
{
    // The C locale object is made once and kept for the whole run; uselocale changes the locale of
    // the calling thread only.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = uselocale(cLocale);
    auto result = f();
    uselocale(previous);
    return result;
}

} // namespace

QString FormatFloatField(float value)
{
    char buffer[64];
    WithCLocale([&] {
        return std::snprintf(buffer, sizeof buffer, "%.*g", 6, static_cast<double>(value));
    });
    return QString::fromLatin1(buffer);
}

QString FormatFloatField(float value, Language language)
{
    QString text = FormatFloatField(value);
    // Every point is replaced, the one before an exponent included: "1.23457e+06" becomes
    // "1,23457e+06".
    if (language == Language::Russian)
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

std::optional<float> ParseFloatField(const QString& text)
{
    return ReadFactor(text.left(kMaxFloatTextChars).toUtf8().toStdString(), FactorSyntax::Prefix);
}

bool IsIncompleteNumber(const QString& text)
{
    static const QRegularExpression kStart(QStringLiteral("^[ \\t\\n\\v\\f\\r]*[+-]?[.,]?$"));
    static const QRegularExpression kExponent(
        QStringLiteral("^[ \\t\\n\\v\\f\\r]*[+-]?([0-9]+[.,]?[0-9]*|[.,][0-9]+)[eE][+-]?$"));
    const QString head = text.left(kMaxFloatTextChars);
    if (ParseFloatField(head))
        return false;
    return kStart.match(head).hasMatch() || kExponent.match(head).hasMatch();
}
