#include "core/json_reading.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/messages.h"

namespace {

int LineOfOffset(const std::string& text, size_t offset)
{
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// The first place, outside strings, where the nesting passes kMaxJsonDepth or a number overflows a
// double; false when there is none.
bool FindFault(const std::string& text, JsonFault& fault)
{
    int line = 1, depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n')
            ++line;
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxJsonDepth) {
                fault = {line, Text(Msg::JsonTooDeep, {std::to_string(kMaxJsonDepth)})};
                return true;
            }
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t end = i;
            while (end < text.size() && IsNumberChar(text[end]))
                ++end;
            const std::string number = text.substr(i, end - i);
            // The parser reads an integer beyond 64 bits as a double too.
            if (!std::isfinite(std::strtod(number.c_str(), nullptr))) {
                fault = {line, Text(Msg::JsonNumberTooLarge, {number.size() > 40 ? number.substr(0, 40) + "…" : number})};
                return true;
            }
            i = end - 1;
        }
    }
    return false;
}

} // namespace

std::optional<nlohmann::json> ParseUserJson(const std::string& text, JsonFault& fault)
{
    if (FindFault(text, fault))
        return std::nullopt;
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        fault = {LineOfOffset(text, e.byte > 0 ? e.byte - 1 : 0), Text(Msg::JsonMalformed)};
    } catch (const nlohmann::json::exception&) {
        fault = {1, Text(Msg::JsonMalformed)};
    }
    return std::nullopt;
}
