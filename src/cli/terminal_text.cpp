/*
 * Makes text written to a terminal show its control bytes as escapes instead of acting on them,
 * and formats sha256sum-style result lines. Escaped is the one scanner: VisibleText keeps line
 * feeds, and name lines escape them too. ChecksumLine applies sha256sum's backslash escaping
 * first, then the visible escaping only on a terminal. The writers test standard output with
 * isatty to choose.
 */
#include "cli/terminal_text.h"

#include <cstdio>
#include <iostream>

#include <unistd.h>

#include "sound/stderr_silencer.h"

namespace {

void AppendEscape(std::string& out, const char* format, unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    out += text;
}

// text through VisibleText, keeping the line feed only when bKeepLineFeed.
std::string Escaped(std::string_view text, bool bKeepLineFeed)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool bKept = c == '\t' || (c == '\n' && bKeepLineFeed);
        // ESC becomes "\x1b" and DEL becomes "\x7f"; the tab, and the line feed when asked, pass
        // through.
        if ((c < 0x20 || c == 0x7f) && !bKept) {
            AppendEscape(out, "\\x%02x", c);
        } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            AppendEscape(out, "\\u%04x", static_cast<unsigned char>(text[i + 1]));
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

std::string VisibleText(std::string_view text) { return Escaped(text, true); }

std::string ChecksumLine(std::string_view digest, std::string_view name, bool bTerminal)
{
    // For the name "a\nb" the line becomes a backslash, the digest, two spaces and "a\nb" written
    // with a literal backslash and n.
    const bool bEscaped = name.find_first_of("\\\n") != std::string_view::npos;
    std::string escapedName;
    for (const char c : name) {
        if (bEscaped && c == '\\')
            escapedName += "\\\\";
        else if (bEscaped && c == '\n')
            escapedName += "\\n";
        else
            escapedName += c;
    }
    std::string line = bEscaped ? "\\" : "";
    line.append(digest);
    line += "  ";
    // The backslashes added above are printable, so Escaped leaves them as they are and changes
    // only the remaining control bytes.
    line += bTerminal ? Escaped(escapedName, false) : escapedName;
    return line;
}

void WriteMessage(std::string_view text)
{
    StderrWriteScope terminal;
    std::cerr << VisibleText(text) << "\n";
}

void WriteChecksumLine(std::string_view digest, std::string_view name)
{
    // Only a terminal gets the escaped name. When the output is piped to a file the raw name
    // stays, so `sha256sum -c` can find the file.
    std::cout << ChecksumLine(digest, name, isatty(STDOUT_FILENO) == 1) << std::endl;
}

void WriteNameLine(std::string_view name)
{
    std::cout << (isatty(STDOUT_FILENO) == 1 ? Escaped(name, false) : std::string(name)) << std::endl;
}
