/*
 * Splits CSV text into records in a single pass of a character state machine. The lambdas endField
 * and endRecord close the current field and record and return the state to FieldStart. Line ends
 * are counted throughout, including those inside quoted fields, so each record remembers the line
 * it began on. The first fault stops reading, and the function then returns nothing, with the
 * fault filled in.
 */
#include "cli/csv_records.h"

#include "core/messages.h"

namespace {

enum class State {
    FieldStart, // blanks before a field are skipped
    Unquoted,
    Quoted,
    QuoteInQuoted, // a quote inside quotes: doubled, or the closing one
    AfterQuoted,   // after the closing quote only blanks may come before the separator
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

} // namespace

std::optional<std::vector<CsvRecord>> ReadCsvRecords(std::string_view text, CsvFault& fault)
{
    // A UTF-8 byte order mark is dropped only at the very start of the text.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<CsvRecord> records;
    CsvRecord record;
    std::string field;
    // Only unquoted fields lose their trailing blanks in endField, because a quoted field's own
    // blanks belong to it.
    bool bQuotedField = false; // the field being read was quoted (its blanks are its own)
    // This separates a record of one empty field, such as a line holding just "", from a blank
    // line.
    bool bRecordStarted = false;
    State state = State::FieldStart;
    int line = 1;

    // Leading blanks never reach the field, because FieldStart skips them. This lambda trims
    // trailing blanks of an unquoted field, so "  ab  ," gives "ab" and an all-blank field gives
    // "".
    const auto endField = [&] {
        if (!bQuotedField) {
            const size_t last = field.find_last_not_of(" \t\r");
            field.erase(last == std::string::npos ? 0 : last + 1);
        }
        record.fields.push_back(std::move(field));
        field.clear();
        bQuotedField = false;
        state = State::FieldStart;
    };
    const auto endRecord = [&] {
        endField();
        // A blank line is no record.
        if (record.fields.size() > 1 || !record.fields[0].empty() || bRecordStarted)
            records.push_back(std::move(record));
        record = CsvRecord{};
        bRecordStarted = false;
    };

    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // This only holds before anything of a record has been read, blanks excepted. A '#' after
        // leading blanks therefore still starts a comment. The skip stops on the '\n', and the
        // loop's own increment steps past it.
        if (record.fields.empty() && field.empty() && state == State::FieldStart && !bRecordStarted) {
            record.nLine = line;
            if (c == '#') { // a comment: the rest of the line
                while (i < text.size() && text[i] != '\n')
                    ++i;
                ++line;
                continue;
            }
        }
        switch (state) {
        case State::FieldStart:
            // A quote opens a quoted field only at the field's start. Inside an unquoted field a
            // quote is kept as an ordinary character.
            if (c == '"') {
                state = State::Quoted;
                bQuotedField = bRecordStarted = true;
            } else if (c == ',') {
                bRecordStarted = true;
                endField();
            } else if (c == '\n') {
                endRecord();
            } else if (!IsBlank(c)) {
                field += c;
                state = State::Unquoted;
                bRecordStarted = true;
            }
            break;
        case State::Unquoted:
            if (c == ',')
                endField();
            else if (c == '\n')
                endRecord();
            else if (c != '\r')
                field += c;
            break;
        case State::Quoted:
            if (c == '"')
                state = State::QuoteInQuoted;
            else
                field += c;
            break;
        case State::QuoteInQuoted:
        case State::AfterQuoted:
            // Two states share this code so that blanks after a closing quote are allowed. A
            // doubled quote counts only directly after a quote; once a blank has come, another
            // quote is an error.
            if (c == '"' && state == State::QuoteInQuoted) {
                field += '"';
                state = State::Quoted;
            } else if (c == ',') {
                endField();
            } else if (c == '\n') {
                endRecord();
            } else if (IsBlank(c)) {
                state = State::AfterQuoted;
            } else {
                // The quoted fault text runs from the offending character to the next comma or
                // line end, so for "ab"x,y it is x.
                size_t end = i;
                while (end < text.size() && text[end] != ',' && text[end] != '\n' && text[end] != '\r')
                    ++end;
                fault = {line, Text(Msg::CsvTextAfterQuote, {text.substr(i, end - i)})};
                return std::nullopt;
            }
            break;
        }
        if (c == '\n')
            ++line;
    }
    // A quote still open at the end is reported at the line where its record began, not at the
    // last line.
    if (state == State::Quoted) {
        fault = {record.nLine, Text(Msg::CsvQuoteNotClosed)};
        return std::nullopt;
    }
    // The last record is finished here when the text does not end in a line end.
    if (bRecordStarted || !field.empty() || !record.fields.empty())
        endRecord();
    return records;
}
