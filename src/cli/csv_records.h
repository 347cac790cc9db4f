// The records of a CSV text as spreadsheets write it (RFC 4180): fields separated by commas,
// records by line ends (LF or CRLF); a field in double quotes may hold commas, line ends and
// quotes (doubled). A UTF-8 byte order mark at the start is skipped. Blanks around a field are not
// part of it (inside quotes they are). Blank lines and lines whose first character other than a
// blank is '#' hold no record.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CsvRecord {
    int nLine = 1; // the line it begins on, counted from 1
    std::vector<std::string> fields;
};

struct CsvFault {
    int nLine = 1;
    std::string reason; // in the program's language
};

// The records of text; nothing, with the line and the reason, for a quote that is never closed or
// text after a closing quote.
std::optional<std::vector<CsvRecord>> ReadCsvRecords(std::string_view text, CsvFault& fault);
