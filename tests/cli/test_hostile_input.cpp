// trevask-cli given hostile jobs files and recipes: nesting that would exhaust the stack and numbers
// that overflow a double are refused (exit 2 for a jobs file, 1 for a recipe, as for any unreadable
// recipe) with a message that names the file and the line; the
// process never dies of them, no input changes and nothing is left in the folder.
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "core/json_reading.h"
#include "core/messages.h"
#include "support_cli.h"

namespace fs = std::filesystem;

namespace {

void WriteText(const std::string& path, const std::string& text)
{
    WriteWholeFile(path, Bytes(text.begin(), text.end()));
}

std::string Nested(int depth, const std::string& inside = "")
{
    return std::string(static_cast<size_t>(depth), '[') + inside + std::string(static_cast<size_t>(depth), ']');
}

struct HostileCase {
    const char* name;
    const char* file;    // the hostile file's name
    std::string content; // its text
    bool bRecipe;        // replayed (else run as a batch)
    int nLine;           // the line the message names
    std::string says;    // the reason the message gives (English)
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

const std::string kRow = "{\"file1\": \"a.wav\", \"file2\": \"a.wav\", \"ampl\": 1, \"phase\": 2, \"output\": \"o.wav\", ";
const std::string kDeep = Text(Msg::JsonTooDeep, Language::English, {std::to_string(kMaxJsonDepth)});
std::string TooLarge(const std::string& number) { return Text(Msg::JsonNumberTooLarge, Language::English, {number}); }

const std::string k400Digits = std::string(400, '9');

class HostileInputTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInputTest, IsAUsageErrorNamingTheLineAndChangesNothing)
{
    const HostileCase& c = GetParam();
    TempDir dir;
    WriteWholeFile(dir.File("a.wav"), Pcm16File(TestSamples(3000, 0.05, 0.4, 1), 1, 8000));
    WriteText(dir.File(c.file), c.content);
    const Bytes sound = ReadWholeFile(dir.File("a.wav"));
    const std::vector<std::string> before = dir.Entries();

    const CliRun run = RunCli(c.bRecipe ? std::vector<std::string>{"replay", c.file, "-o", "o.wav"}
                                        : std::vector<std::string>{"batch", c.file},
                              dir.Path().string(), "en_US.UTF-8");
    EXPECT_EQ(run.nStatus, c.bRecipe ? 1 : 2) << run.err; // an unreadable recipe is a failed file
    EXPECT_EQ(run.err, Text(Msg::JobsLine, Language::English, {c.file, std::to_string(c.nLine), c.says}) + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadWholeFile(dir.File("a.wav")), sound);
    EXPECT_EQ(ReadWholeFile(dir.File(c.file)), Bytes(c.content.begin(), c.content.end()));
    EXPECT_EQ(dir.Entries(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HostileInputTest,
    ::testing::Values(
        HostileCase{"JobsNested70000", "jobs.json", Nested(70000), false, 1, kDeep},
        HostileCase{"JobsNestedInAValue", "jobs.json", "[\n" + kRow + "\"n\": " + Nested(70000, "1") + "}\n]\n", false,
                    2, kDeep},
        HostileCase{"JobsOneLevelTooDeep", "jobs.json", "[\n\n" + Nested(kMaxJsonDepth) + "]", false, 3, kDeep},
        HostileCase{"JobsNumberOverflow", "jobs.json", "[\n" + kRow + "\n\"n\": 1e999}\n]\n", false, 3, TooLarge("1e999")},
        HostileCase{"JobsNegativeOverflowK", "jobs.json", "[\n" + kRow + "\"n\": 64, \"k\": -1e999}\n]\n", false, 2,
                    TooLarge("-1e999")},
        HostileCase{"Jobs400DigitPosition", "jobs.json", "[\n" + kRow + "\"n\": 64, \"pos1\": " + k400Digits + "}\n]\n",
                    false, 2, TooLarge(k400Digits.substr(0, 40) + "…")},
        HostileCase{"RecipeNested", "r.json", "{\"n\": " + Nested(70000) + "}", true, 1, kDeep},
        HostileCase{"RecipeNumberOverflow", "r.json", "{\n  \"program\": \"trevask-cli\",\n  \"n\": 1e999\n}\n", true, 3,
                    TooLarge("1e999")},
        HostileCase{"RecipeMalformed", "r.json", "{\n  \"n\": 64,,\n}\n", true, 2,
                    Text(Msg::JsonMalformed, Language::English)}),
    [](const auto& info) { return std::string(info.param.name); });

// Nesting up to the limit is read as before: the fault is the depth, not the brackets.
TEST(HostileInput, NestingUpToTheLimitAndLargeFiniteNumbersParse)
{
    JsonFault fault;
    EXPECT_TRUE(ParseUserJson(Nested(kMaxJsonDepth), fault).has_value()) << fault.reason;
    EXPECT_TRUE(ParseUserJson("[1e308, -1.5e-400, \"1e999\", \"[[[[\"]", fault).has_value()) << fault.reason;
    EXPECT_FALSE(ParseUserJson(Nested(kMaxJsonDepth + 1), fault).has_value());
}

} // namespace

namespace {

// What cannot be a recipe or a jobs file, or the file a recipe describes, is refused at once with
// the reason: a device that never ends (/dev/zero), a text beyond the 16 MiB a recipe or jobs file
// may hold, a named pipe nobody writes to. Each runs under a time and memory bound so that a
// program that waits or reads forever fails the test instead of holding it.
struct EndlessCase {
    const char* name;
    std::vector<std::string> args;
    std::string says; // in standard error (English)
    std::string input = {};
    int nStatus = 1;
};
void PrintTo(const EndlessCase& c, std::ostream* os) { *os << c.name; }

class EndlessInputTest : public ::testing::TestWithParam<EndlessCase> {};

TEST_P(EndlessInputTest, IsRefusedWithItsReason)
{
    const EndlessCase& c = GetParam();
    TempDir dir;
    WriteWholeFile(dir.File("a.wav"), Pcm16File(TestSamples(3000, 0.05, 0.4, 1), 1, 8000));
    ASSERT_EQ(RunCli({"synth", "a.wav", "a.wav@100", "--n", "64", "--ampl", "1", "--phase", "2", "-o", "o.wav",
                      "--recipe", "r.json"},
                     dir.Path().string())
                  .nStatus,
              0);
    // The recipe's sound replaced by a named pipe; a jobs file larger than the bound.
    fs::remove(dir.File("o.wav"));
    ASSERT_EQ(mkfifo(dir.File("o.wav").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.File("jobs.json").c_str(), 0600), 0);
    WriteText(dir.File("big.csv"), "kind,file1,file2,n,ampl,phase,output\n" + std::string(17u << 20, '\n'));
    // A bound on memory and time, so that a reader that does not refuse fails the test instead of
    // exhausting the machine. AddressSanitizer reserves far more address space than such a bound
    // allows, so under it the time bound alone stands.
#if defined(__SANITIZE_ADDRESS__)
    const char* bound = "exec timeout 20 \"$0\" \"$@\"";
#else
    const char* bound = "ulimit -v 4000000; exec timeout 20 \"$0\" \"$@\"";
#endif
    std::vector<std::string> args = {"-c", bound, CliPath()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = c.input.empty() ? RunProgram("/bin/sh", args, dir.Path().string(), "en_US.UTF-8")
                                       : CliRun{};
    const CliRun piped =
        c.input.empty() ? run : RunCliPiped(c.args, c.input, dir.Path().string(), "en_US.UTF-8");
    EXPECT_EQ(piped.nStatus, c.nStatus) << piped.err;
    EXPECT_NE(piped.err.find(c.says), std::string::npos) << piped.err;
}

const std::string kNotRegular = Text(Msg::FaultNotRegular, Language::English);
const std::string kTooLarge = Text(Msg::FaultTextTooLarge, Language::English, {std::to_string(16u << 20)});

INSTANTIATE_TEST_SUITE_P(
    Inputs, EndlessInputTest,
    ::testing::Values(EndlessCase{"ReplayDevZero", {"replay", "/dev/zero"}, "/dev/zero: " + kNotRegular},
                      EndlessCase{"BatchDevZero", {"batch", "/dev/zero"}, "/dev/zero: " + kNotRegular},
                      EndlessCase{"RecipeSoundIsAPipe", {"replay", "r.json"}, "o.wav: " + kNotRegular},
                      // Read as empty, not waited on.
                      EndlessCase{"JobsFromAPipeWithoutWriter", {"batch", "jobs.json"},
                                  Text(Msg::JsonMalformed, Language::English), {}, 2},
                      EndlessCase{"JobsFileTooLarge", {"batch", "big.csv"}, "big.csv: " + kTooLarge},
                      EndlessCase{"JobsInputTooLarge", {"batch", "-"}, kTooLarge, std::string(17u << 20, ' ')}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
