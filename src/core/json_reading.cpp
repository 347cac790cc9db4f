#include "core/json_reading.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "core/messages.h"

namespace {

int LineOfOffset(const std::string& text, size_t offset)
{
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// The name a key's raw text (between its quotes) stands for, its escapes decoded.
std::string KeyName(const std::string& raw)
{
    if (raw.find('\\') == std::string::npos)
        return raw;
    try {
        return nlohmann::json::parse("\"" + raw + "\"").get<std::string>();
    } catch (const nlohmann::json::exception&) {
        return raw; // malformed: the parser names it
    }
}

// The first place, outside strings, where the nesting passes kMaxJsonDepth, a number overflows a
// double, or an object names one key twice (the parser would keep the last silently); false when
// there is none. Records in lines, when given, where each object begins.
bool FindFault(const std::string& text, JsonFault& fault, JsonObjectLines* lines)
{
    int line = 1;
    // For each open array or object: whether it is an object, and the keys it has named.
    std::vector<std::pair<bool, std::set<std::string>>> open;
    bool bExpectKey = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n')
            ++line;
        if (c == '"') {
            const int keyLine = line;
            size_t end = i + 1;
            for (; end < text.size() && text[end] != '"'; ++end) {
                if (text[end] == '\n')
                    ++line;
                if (text[end] == '\\')
                    ++end;
            }
            if (bExpectKey && !open.empty() && open.back().first) {
                const std::string key = KeyName(text.substr(i + 1, std::min(end, text.size()) - i - 1));
                if (!open.back().second.insert(key).second) {
                    fault = {keyLine, Text(Msg::JsonDuplicateKey, {key})};
                    return true;
                }
            }
            bExpectKey = false;
            i = end;
        } else if (c == '{' || c == '[') {
            if (static_cast<int>(open.size()) + 1 > kMaxJsonDepth) {
                fault = {line, Text(Msg::JsonTooDeep, {std::to_string(kMaxJsonDepth)})};
                return true;
            }
            if (c == '{' && lines) {
                if (lines->size() <= open.size())
                    lines->resize(open.size() + 1);
                (*lines)[open.size()].push_back(line);
            }
            open.emplace_back(c == '{', std::set<std::string>());
            bExpectKey = c == '{';
        } else if (c == '}' || c == ']') {
            if (!open.empty())
                open.pop_back();
            bExpectKey = false;
        } else if (c == ',') {
            bExpectKey = !open.empty() && open.back().first;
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

std::optional<nlohmann::json> ParseUserJson(const std::string& text, JsonFault& fault, JsonObjectLines* lines)
{
    if (lines)
        lines->clear();
    if (FindFault(text, fault, lines))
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
