#include "app/float_text.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>

#include <QByteArray>
#include <QRegularExpression>

namespace {

// Runs f with the calling thread switched to the C locale, so the decimal point is always '.'.
template <typename F>
auto WithCLocale(F f)
{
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

std::optional<float> ParseFloatField(const QString& text)
{
    const QByteArray bytes = text.left(kMaxFloatTextChars).toUtf8();
    double value = 0.0;
    const int fields =
        WithCLocale([&] { return std::sscanf(bytes.constData(), "%lf", &value); });
    if (fields != 1)
        return std::nullopt;
    if (!std::isfinite(value) || std::fabs(value) > 3.4028234663852886e38)
        return std::nullopt;
    return static_cast<float>(value);
}

bool IsIncompleteNumber(const QString& text)
{
    static const QRegularExpression kStart(QStringLiteral("^[ \\t\\n\\v\\f\\r]*[+-]?\\.?$"));
    static const QRegularExpression kExponent(
        QStringLiteral("^[ \\t\\n\\v\\f\\r]*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)[eE][+-]?$"));
    const QString head = text.left(kMaxFloatTextChars);
    if (ParseFloatField(head))
        return false;
    return kStart.match(head).hasMatch() || kExponent.match(head).hasMatch();
}
