// Jobs files as spreadsheets and people write them: a byte order mark, quoted fields, booleans in
// any case are read; a column or key named twice and an empty k are refused, naming the line, with
// exit 2. In every case the inputs stay as they were and only the expected files appear.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/fft_sizes.h"
#include "core/messages.h"
#include "support_cli.h"

namespace fs = std::filesystem;

namespace {

// Writes the text's bytes unchanged, so a byte order mark, CR LF line ends and raw newlines reach
// the reader as written.
void WriteText(const std::string& path, const std::string& text)
{
    WriteWholeFile(path, Bytes(text.begin(), text.end()));
}

struct SheetCase {
    const char* name;
    const char* file;               // the jobs file ("" for a synth command alone)
    std::string content;            // its text
    std::vector<std::string> args;  // after "batch FILE" (or the whole command when file is "")
    int nStatus;
    std::string says;               // the whole standard error (English), "" when not looked at
    std::vector<std::string> made;  // the files that appear
};
void PrintTo(const SheetCase& c, std::ostream* os) { *os << c.name; }

// Builds the whole English standard-error line for an error at a line of a jobs file. The inner
// message is given already formatted.
std::string Line(const char* file, int line, const std::string& what)
{
    return Text(Msg::JobsLine, Language::English, {file, std::to_string(line), what}) + "\n";
}

class SpreadsheetJobsTest : public ::testing::TestWithParam<SheetCase> {};

TEST_P(SpreadsheetJobsTest, ReadsOrRefusesAndTouchesNothingElse)
{
    const SheetCase& c = GetParam();
    TempDir dir;
    // Both inputs have 3000 frames at 8000 Hz, so the cases differ only in the jobs text.
    WriteWholeFile(dir.File("a.wav"), Pcm16File(TestSamples(3000, 0.05, 0.4, 1), 1, 8000));
    WriteWholeFile(dir.File("b.wav"), Pcm16File(TestSamples(3000, 0.13, 0.2, 2), 1, 8000));
    std::vector<std::string> args = c.args;
    // An empty file name marks a synth case, whose args are the whole command. Otherwise the jobs
    // file is written first and "batch FILE" is put in front.
    if (*c.file) {
        WriteText(dir.File(c.file), c.content);
        args.insert(args.begin(), {"batch", c.file});
    }
    // The snapshot is taken after the jobs file is written, so the jobs file must also come
    // through unchanged.
    std::map<std::string, Bytes> before;
    for (const std::string& name : dir.Entries())
        before[name] = ReadWholeFile(dir.File(name));

    // Runs in the temporary folder with the English locale, so the expected messages can be built
    // in English.
    const CliRun run = RunCli(args, dir.Path().string(), "en_US.UTF-8");
    EXPECT_EQ(run.nStatus, c.nStatus) << run.err;
    if (!c.says.empty()) {
        EXPECT_EQ(run.err, c.says);
    }
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(ReadWholeFile(dir.File(name)), bytes) << name;
    // The expected listing is every earlier file plus the case's made files, sorted. The
    // comparison therefore relies on Entries listing names in sorted order.
    std::vector<std::string> expected;
    for (const auto& [name, bytes] : before)
        expected.push_back(name);
    expected.insert(expected.end(), c.made.begin(), c.made.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.Entries(), expected);
}

// The full column set. The byte-order-mark case uses a shorter header without k or invert, which
// is still accepted.
const std::string kHeader = "file1,file2,n,ampl,phase,k,invert,output\n";

INSTANTIATE_TEST_SUITE_P(
    Files, SpreadsheetJobsTest,
    ::testing::Values(
        SheetCase{"ByteOrderMarkAndCrLf", "j.csv", "\xEF\xBB\xBF" "file1,file2,n,ampl,phase,output\r\na.wav,b.wav,64,1,2,o.wav\r\n",
                  {}, 0, "", {"o.recipe.json", "o.wav"}},
        SheetCase{"QuotedCommaAndQuoteInAName", "j.csv", kHeader + "a.wav,b.wav,64,1,2,0,no,\"x,\"\"y\"\".wav\"\n", {}, 0, "",
                  {"x,\"y\".recipe.json", "x,\"y\".wav"}},
        SheetCase{"QuotedNewlineInAField", "j.csv", kHeader + "a.wav,b.wav,\"64\n\",1,2,0,no,o.wav\n", {}, 2,
                  Line("j.csv", 2, Text(Msg::BadSize, Language::English, {FftSizeList(", "), "64\n"})), {}},
        SheetCase{"BooleansInAnyCase", "j.csv",
                  kHeader + "a.wav,b.wav,64,1,2,0,TRUE,t.wav\na.wav,b.wav,64,1,2,0,False,f.wav\n"
                            "a.wav,b.wav,64,1,2,0,Yes,y.wav\na.wav,b.wav,64,1,2,0,OFF,n.wav\n",
                  {}, 0, "",
                  {"f.recipe.json", "f.wav", "n.recipe.json", "n.wav", "t.recipe.json", "t.wav", "y.recipe.json", "y.wav"}},
        SheetCase{"NoBooleanWord", "j.csv", kHeader + "a.wav,b.wav,64,1,2,0,maybe,o.wav\n", {}, 2,
                  Line("j.csv", 2, Text(Msg::BadValue, Language::English, {"maybe", "invert"})), {}},
        SheetCase{"ColumnNamedTwice", "j.csv", "file1,file2,n,ampl,phase,n,output\na.wav,b.wav,64,1,2,256,o.wav\n", {}, 2,
                  Line("j.csv", 1, Text(Msg::JobsDuplicateColumn, Language::English, {"n"})), {}},
        SheetCase{"EmptyKCell", "j.csv", kHeader + "a.wav,b.wav,64,1,2,,no,o.wav\n", {}, 2,
                  Line("j.csv", 2, Text(Msg::BadValue, Language::English, {"", "k"})), {}},
        SheetCase{"QuoteNeverClosed", "j.csv", kHeader + "a.wav,b.wav,64,1,2,0,no,\"o.wav\n", {}, 2,
                  Line("j.csv", 2, Text(Msg::CsvQuoteNotClosed, Language::English)), {}},
        SheetCase{"JsonKeyTwice", "j.json",
                  "[\n {\"file1\": \"a.wav\", \"file2\": \"b.wav\", \"n\": 64,\n  \"ampl\": 1, \"phase\": 2, \"n\": 256, "
                  "\"output\": \"o.wav\"}\n]\n",
                  {}, 2, Line("j.json", 3, Text(Msg::JsonDuplicateKey, Language::English, {"n"})), {}},
        SheetCase{"JsonKeyTwiceByEscape", "j.json",
                  "[{\"file1\": \"a.wav\", \"file2\": \"b.wav\", \"n\": 64, \"ampl\": 1, \"phase\": 2, \"output\": \"o.wav\", "
                  "\"\\u006e\": 64}]",
                  {}, 2, Line("j.json", 1, Text(Msg::JsonDuplicateKey, Language::English, {"n"})), {}},
        SheetCase{"JsonSameKeyInTwoObjects", "j.json",
                  "[{\"file1\": \"a.wav\", \"file2\": \"b.wav\", \"n\": 64, \"ampl\": 1, \"phase\": 2, \"output\": \"o.wav\"},"
                  " {\"file1\": \"a.wav\", \"file2\": \"b.wav\", \"n\": 64, \"ampl\": 1, \"phase\": \"TRUE\", "
                  "\"output\": \"p.wav\"}]",
                  {}, 2, Line("j.json", 1, Text(Msg::BadPhaseSource, Language::English, {"TRUE"})), {}},
        SheetCase{"JsonEmptyK", "j.json",
                  "[{\"file1\": \"a.wav\", \"file2\": \"b.wav\", \"n\": 64, \"ampl\": 1, \"phase\": 2, \"k\": \"\", "
                  "\"output\": \"o.wav\"}]",
                  {}, 2, Line("j.json", 1, Text(Msg::BadValue, Language::English, {"", "k"})), {}},
        SheetCase{"SynthEmptyK", "", "", {"synth", "a.wav", "b.wav", "--n", "64", "--ampl", "1", "--phase", "2", "--k", "",
                                          "-o", "o.wav"},
                  2, Text(Msg::UsageError, Language::English, {Text(Msg::BadValue, Language::English, {"", "k"})}) + "\n",
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
