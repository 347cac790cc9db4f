// How trevask-cli writes names and messages, so that no file name or jobs-file field can move the
// cursor, change colours or retitle the terminal, and so that its result lines stay a checksum
// list that `sha256sum -c` reads.
#pragma once

#include <string>
#include <string_view>

// text with every control character but the line feed and the tab written visibly: a C0 control
// or DEL as "\x1b", a C1 control (U+0080 .. U+009F, which some terminals obey as ESC sequences)
// as "\u009b". Every other byte, valid UTF-8 or not, is kept.
std::string VisibleText(std::string_view text);

// A result line as sha256sum writes it: "DIGEST  NAME", and when the name holds a backslash or a
// line feed, a backslash first and the name with "\\" and "\n" for them. With bTerminal (the line
// goes to a terminal) the name's other control characters are then written as VisibleText writes
// them; without, they stay as they are, so that `sha256sum -c` finds the file.
std::string ChecksumLine(std::string_view digest, std::string_view name, bool bTerminal);

// A message and its line feed on standard error, through VisibleText.
void WriteMessage(std::string_view text);
// A result line (ChecksumLine, with its line feed) on standard output, flushed.
void WriteChecksumLine(std::string_view digest, std::string_view name);
// A name alone on a line of standard output, flushed: as it is, but through VisibleText on a
// terminal.
void WriteNameLine(std::string_view name);
