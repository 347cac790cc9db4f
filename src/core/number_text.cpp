#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <locale.h>

namespace {

// The C locale, whatever the process's locale is: the decimal point is always '.'.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// The blanks "%lf" skips in the C locale.
bool IsCBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

template <typename T>
std::string ShortestText(T value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// text with the comma of a number written with a decimal comma ("[blanks][sign]digits,digit...")
// made a point; text unchanged otherwise.
std::string WithDecimalComma(std::string text)
{
    size_t i = 0;
    while (i < text.size() && IsCBlank(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && IsDecimalDigit(text[i]))
        ++i;
    if (i + 1 < text.size() && text[i] == ',' && IsDecimalDigit(text[i + 1]))
        text[i] = '.';
    return text;
}

} // namespace

std::string FloatText(float value) { return ShortestText(value); }
std::string DoubleText(double value) { return ShortestText(value); }

std::optional<float> ReadFactor(std::string_view text, FactorSyntax syntax)
{
    // NUL-terminated for the C library
    const std::string copy = syntax == FactorSyntax::Prefix ? WithDecimalComma(std::string(text)) : std::string(text);
    if (syntax == FactorSyntax::WholeText && (copy.empty() || IsCBlank(copy.front())))
        return std::nullopt;
    double value = 0.0;
    char* end = nullptr;
    const locale_t previous = uselocale(CLocale());
    const int fields = std::sscanf(copy.c_str(), "%lf", &value);
    // "%lf" also takes an exponent mark without digits ("1e" is 1); where the number ends for the
    // whole-text rule is where strtod, which reads the same digits to the same value, stops.
    if (syntax == FactorSyntax::WholeText)
        strtod_l(copy.c_str(), &end, CLocale());
    uselocale(previous);
    if (fields != 1)
        return std::nullopt;
    if (syntax == FactorSyntax::WholeText && end != copy.c_str() + copy.size())
        return std::nullopt;
    if (!std::isfinite(value) || std::fabs(value) > 3.4028234663852886e38)
        return std::nullopt;
    return static_cast<float>(value);
}

std::optional<float> ParseFactor(std::string_view text) { return ReadFactor(text, FactorSyntax::WholeText); }

std::string FactorText(float k)
{
    const std::string shortest = FloatText(k);
    const std::optional<float> back = ParseFactor(shortest);
    if (back && FloatBits(*back) == FloatBits(k))
        return shortest;
    return DoubleText(static_cast<double>(k));
}

uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float FloatFromBits(uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
