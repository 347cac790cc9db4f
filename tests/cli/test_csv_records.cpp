// CSV records as spreadsheets write them: a table of texts and the records (or the fault) each
// must give.
#include <gtest/gtest.h>

#include "cli/csv_records.h"
#include "core/messages.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// One row of the table: the text given to ReadCsvRecords and either the records it must yield or,
// when nFaultLine is nonzero, the line and English reason of the fault it must report instead,
// with rows and lines left empty.
struct CsvCase {
    const char* name;
    std::string text;
    Rows rows;                  // the fields of each record
    std::vector<int> lines;     // the line each record begins on
    int nFaultLine = 0;         // a fault expected on this line (0: none)
    std::string faultReason{};  // its reason in English
};
// Lets gtest print a failing case by its name rather than dumping the struct's bytes.
void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.name; }

class CsvRecordsTest : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvRecordsTest, GivesTheRecordsOrTheFault)
{
    const CsvCase& c = GetParam();
    // The expected reasons are English text, so the language is set before reading; the reason is
    // made in the language set at that moment.
    SetProgramLanguage(Language::English);
    CsvFault fault;
    const auto records = ReadCsvRecords(c.text, fault);
    // On a fault, no records may come back at all, not even those before the faulty line, and only
    // the line and reason are checked.
    if (c.nFaultLine) {
        ASSERT_FALSE(records.has_value());
        EXPECT_EQ(fault.nLine, c.nFaultLine);
        EXPECT_EQ(fault.reason, c.faultReason);
        return;
    }
    ASSERT_TRUE(records.has_value()) << fault.reason;
    Rows rows;
    std::vector<int> lines;
    // The records are split into two parallel lists so that a mismatch in the fields and one in
    // the line numbers are reported separately.
    for (const CsvRecord& record : *records) {
        rows.push_back(record.fields);
        lines.push_back(record.nLine);
    }
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(lines, c.lines);
}

// The last argument names each instance after its case, so every name must be unique and a valid
// gtest name.
INSTANTIATE_TEST_SUITE_P(
    Texts, CsvRecordsTest,
    ::testing::Values(
        CsvCase{"Plain", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        CsvCase{"NoLastLineEnd", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        CsvCase{"ByteOrderMark", "\xEF\xBB\xBFkind,n\r\nsynth,64\r\n", {{"kind", "n"}, {"synth", "64"}}, {1, 2}},
        CsvCase{"CrLfAndEmptyFields", "a,,c\r\n,,\r\n", {{"a", "", "c"}, {"", "", ""}}, {1, 2}},
        CsvCase{"QuotedComma", "\"x,y.wav\",2\n", {{"x,y.wav", "2"}}, {1}},
        CsvCase{"DoubledQuote", "\"say \"\"hi\"\"\",1\n", {{"say \"hi\"", "1"}}, {1}},
        CsvCase{"QuotedNewlineKeepsTheLines", "a,b\n\"two\nlines\",x\nlast,y\n",
                {{"a", "b"}, {"two\nlines", "x"}, {"last", "y"}}, {1, 2, 4}},
        CsvCase{"QuotedCrLfKept", "\"a\r\nb\",c\r\n", {{"a\r\nb", "c"}}, {1}},
        CsvCase{"BlanksAroundTrimmedInsideQuotesKept", "  a  , \" b \" ,c d\n", {{"a", " b ", "c d"}}, {1}},
        CsvCase{"EmptyQuotedFieldIsARecord", "\"\"\n", {{""}}, {1}},
        CsvCase{"BlankLinesAndCommentsSkipped", "\n# note, with \"quote\n  \t\n  # indented\na\n", {{"a"}}, {5}},
        CsvCase{"HashInsideARecordIsText", "a,#b\n", {{"a", "#b"}}, {1}},
        CsvCase{"QuoteInsideUnquotedIsText", "5\"3,x\n", {{"5\"3", "x"}}, {1}},
        CsvCase{"EmptyText", "", {}, {}},
        CsvCase{"OnlyTheMark", "\xEF\xBB\xBF", {}, {}},
        CsvCase{"QuoteNeverClosed", "a,b\nc,\"open\n\nmore\n", {}, {}, 2, "a quote opened on this line is never closed"},
        CsvCase{"TextAfterClosingQuote", "a\n\"x\"y,z\n", {}, {}, 2, "\"y\" follows a closing quote"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
