#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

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

} // namespace

std::string FloatText(float value) { return ShortestText(value); }
std::string DoubleText(double value) { return ShortestText(value); }

std::optional<float> ParseFactor(std::string_view text)
{
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt; // one sign only
    }
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    if (!std::isfinite(value) || std::fabs(value) > 3.4028234663852886e38)
        return std::nullopt;
    return static_cast<float>(value);
}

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
