#include "core/json_reading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// A byte that is not UTF-8 stands in a parsed or to-be-written string as a NUL (which no file name
// holds) followed by the character U+0000 + byte in UTF-8: valid UTF-8 that the parser reads from,
// and the writer writes as, plain escapes.
void AppendMarkedByte(std::string& out, unsigned char byte)
{
    out += '\0';
    out += static_cast<char>(0xC0 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3F));
}

// The length of the valid UTF-8 sequence at text[i] (no overlong forms, surrogates or code points
// beyond U+10FFFF), or 0 when the byte there does not begin one.
size_t Utf8SequenceAt(const std::string& text, size_t i)
{
    const auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = at(i);
    if (c < 0x80)
        return 1;
    size_t n = 0;
    unsigned lo = 0x80, hi = 0xBF; // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        lo = c == 0xE0 ? 0xA0 : 0x80;
        hi = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        lo = c == 0xF0 ? 0x90 : 0x80;
        hi = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (i + n > text.size() || at(i + 1) < lo || at(i + 1) > hi)
        return 0;
    for (size_t k = 2; k < n; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF)
            return 0;
    return n;
}

// s with its bytes that are not UTF-8 marked; false (s unchanged) when it is all UTF-8.
bool MarkBytes(std::string& s)
{
    std::string out;
    bool bMarked = false;
    for (size_t i = 0; i < s.size();) {
        const size_t n = Utf8SequenceAt(s, i);
        if (n == 0) {
            AppendMarkedByte(out, static_cast<unsigned char>(s[i]));
            bMarked = true;
            ++i;
        } else {
            out.append(s, i, n);
            i += n;
        }
    }
    if (bMarked)
        s = std::move(out);
    return bMarked;
}

// s with its marks turned back into the bytes they stand for.
void UnmarkBytes(std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char lead = i + 2 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
        if (s[i] == '\0' && (lead == 0xC2 || lead == 0xC3)) {
            out += static_cast<char>(((lead & 0x03) << 6) | (static_cast<unsigned char>(s[i + 2]) & 0x3F));
            i += 2;
        } else {
            out += s[i];
        }
    }
    s = std::move(out);
}

// Applies f to every string in value (keys too), deepest first; true when f returned true for any.
template <typename F>
bool ForEachString(nlohmann::json& value, F f)
{
    bool bAny = false;
    if (value.is_string()) {
        bAny = f(value.get_ref<std::string&>());
    } else if (value.is_array()) {
        for (auto& item : value)
            bAny = ForEachString(item, f) || bAny;
    } else if (value.is_object()) {
        nlohmann::json rebuilt = nlohmann::json::object();
        for (auto& [key, item] : value.items()) {
            std::string name = key;
            bAny = f(name) || bAny;
            bAny = ForEachString(item, f) || bAny;
            rebuilt[name] = std::move(item);
        }
        value = std::move(rebuilt);
    }
    return bAny;
}

int HexValue(const std::string& text, size_t at)
{
    if (at + 4 > text.size())
        return -1;
    int v = 0;
    for (size_t k = at; k < at + 4; ++k) {
        const char c = text[k];
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

// text with each lone escape \udc80..\udcff inside a string written as the marked byte's escapes
// (\u0000\u00XX), which the parser accepts; false when there is none. No line changes.
bool MarkByteEscapes(std::string& text)
{
    std::string out;
    out.reserve(text.size());
    bool bInString = false, bAny = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!bInString) {
            bInString = c == '"';
            out += c;
            continue;
        }
        if (c == '"') {
            bInString = false;
            out += c;
            continue;
        }
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const int v = text[i + 1] == 'u' ? HexValue(text, i + 2) : -1;
        if (v >= 0xD800 && v <= 0xDBFF && i + 7 < text.size() && text[i + 6] == '\\' && text[i + 7] == 'u') {
            out.append(text, i, 12); // a pair: a character beyond U+FFFF
            i += 11;
        } else if (v >= 0xDC80 && v <= 0xDCFF) {
            static const char kHex[] = "0123456789abcdef";
            out += "\\u0000\\u00";
            out += kHex[(v >> 4) & 0xF];
            out += kHex[v & 0xF];
            bAny = true;
            i += 5;
        } else {
            out.append(text, i, 2);
            ++i;
        }
    }
    if (bAny)
        text = std::move(out);
    return bAny;
}

} // namespace

std::string JsonText(const nlohmann::json& value, int indent)
{
    nlohmann::json marked = value;
    if (!ForEachString(marked, MarkBytes))
        return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
    const std::string text = marked.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
    // A mark is written "\u0000" and the two bytes of U+0080..U+00FF; an escaped backslash is "\\\\".
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const unsigned char lead = i + 7 < text.size() ? static_cast<unsigned char>(text[i + 6]) : 0;
        if (text.compare(i, 6, "\\u0000") == 0 && (lead == 0xC2 || lead == 0xC3)) {
            const unsigned byte = ((lead & 0x03u) << 6) | (static_cast<unsigned char>(text[i + 7]) & 0x3Fu);
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\udc%02x", byte);
            out += escape;
            i += 7;
        } else {
            out.append(text, i, 2);
            ++i;
        }
    }
    return out;
}

std::optional<nlohmann::json> ParseUserJson(const std::string& text, JsonFault& fault, JsonObjectLines* lines)
{
    if (lines)
        lines->clear();
    if (FindFault(text, fault, lines))
        return std::nullopt;
    try {
        std::string marked = text;
        if (!MarkByteEscapes(marked))
            return nlohmann::json::parse(text);
        nlohmann::json value = nlohmann::json::parse(marked);
        ForEachString(value, [](std::string& s) {
            UnmarkBytes(s);
            return true;
        });
        return value;
    } catch (const nlohmann::json::parse_error& e) {
        fault = {LineOfOffset(text, e.byte > 0 ? e.byte - 1 : 0), Text(Msg::JsonMalformed)};
    } catch (const nlohmann::json::exception&) {
        fault = {1, Text(Msg::JsonMalformed)};
    }
    return std::nullopt;
}
