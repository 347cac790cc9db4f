// What trevask-cli writes where a terminal shows it: result lines that sha256sum -c reads back
// whatever the names hold, no control character of a name or a jobs file raw on standard error or
// on a terminal, and the batch's progress bar never mixed into a result line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "support_cli.h"
#include "core/sha256.h"

namespace fs = std::filesystem;

namespace {

// Names that sha256sum escapes (a backslash, a line feed) and names with control characters that
// it writes as they are.
const char* const kNames[] = {
    "plain.wav",
    "back\\slash.wav",
    "new\nline.wav",
    "both\\and\nnew.wav",
    "esc\x1b[31mred.wav",
    "tab\tbell\x07.wav",
    "csi\xc2\x9b" "2J.wav",
};

// Whether text holds a control character other than the line feed and the tab (C0, DEL, or C1 as
// UTF-8).
bool HoldsRawControl(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f)
            return true;
        if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9f)
            return true;
    }
    return false;
}

std::string Printable(const std::string& text)
{
    std::string out;
    for (const char c : text)
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? "^" + std::to_string(c) : std::string(1, c);
    return out;
}

class TerminalOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteWholeFile(dir.File("a.wav"), Pcm16File(TestSamples(3000, 0.05, 0.4, 1), 1, 8000));
        WriteWholeFile(dir.File("b.wav"), Pcm16File(TestSamples(3000, 0.21, 0.013, 2), 1, 8000));
    }

    // sha256sum -c of the list in the test's folder.
    CliRun CheckList(const std::string& list) const
    {
        WriteWholeFile(dir.File("list.sha256"), Bytes(list.begin(), list.end()));
        return RunProgram("/usr/bin/sha256sum", {"-c", "--strict", "list.sha256"}, dir.Path().string());
    }

    std::string Digest(const std::string& name) const
    {
        const Bytes bytes = ReadWholeFile(dir.Path() / name);
        return Sha256OfBytes(bytes.data(), bytes.size());
    }

    TempDir dir;
};

TEST_F(TerminalOutputTest, ResultLinesAreAChecksumListForEveryName)
{
    std::string synthList;
    nlohmann::json jobs = nlohmann::json::array();
    for (const char* name : kNames) {
        const CliRun run = RunCli({"synth", "a.wav", "b.wav", "--n", "64", "--ampl", "1", "--phase", "2", "-o", name},
                                  dir.Path().string());
        ASSERT_EQ(run.nStatus, 0) << Printable(name) << ": " << run.err;
        const std::string escaped = std::regex_replace(std::regex_replace(std::string(name), std::regex(R"(\\)"), R"(\\)"),
                                                       std::regex("\n"), R"(\n)");
        const bool bEscaped = escaped != name;
        EXPECT_EQ(run.out, (bEscaped ? "\\" : "") + Digest(name) + "  " + escaped + "\n") << Printable(name);
        synthList += run.out;
        jobs.push_back({{"file1", "b.wav"}, {"file2", "a.wav"}, {"n", 256}, {"ampl", 1}, {"phase", 2},
                        {"output", std::string("batch ") + name}});
    }
    const CliRun synthCheck = CheckList(synthList);
    EXPECT_EQ(synthCheck.nStatus, 0) << synthCheck.out << synthCheck.err;

    const std::string text = jobs.dump();
    WriteWholeFile(dir.File("jobs.json"), Bytes(text.begin(), text.end()));
    const CliRun batch = RunCli({"batch", "jobs.json", "-j", "2"}, dir.Path().string());
    ASSERT_EQ(batch.nStatus, 0) << batch.err;
    const CliRun batchCheck = CheckList(batch.out);
    EXPECT_EQ(batchCheck.nStatus, 0) << batchCheck.out << batchCheck.err;
    std::istringstream checked(batchCheck.out);
    size_t nOk = 0;
    for (std::string line; std::getline(checked, line);)
        nOk += line.size() > 4 && line.compare(line.size() - 4, 4, ": OK") == 0;
    EXPECT_EQ(nOk, std::size(kNames)) << batchCheck.out;
    // Standard error is no terminal: no bar, nothing raw.
    EXPECT_FALSE(HoldsRawControl(batch.err)) << Printable(batch.err);
}

// Failures naming a file or a jobs-file field with control characters, in every command that
// names one.
struct ControlCase {
    const char* name;
    std::vector<std::string> args;
    const char* jobs; // a jobs file "jobs.csv" to write first, or nullptr
    const char* shown; // what the message shows in place of the control character
};

TEST_F(TerminalOutputTest, NoControlCharacterOfANameReachesStandardErrorRaw)
{
    const ControlCase cases[] = {
        {"info", {"info", "gone\x1b]0;owned\x07.wav"}, nullptr, "\\x1b]0;owned\\x07"},
        {"synth input", {"synth", "gone\x1b[2J.wav", "b.wav", "--n", "64", "--ampl", "1", "--phase", "2", "-o", "o.wav"},
         nullptr, "gone\\x1b[2J"},
        {"synth output folder", {"synth", "a.wav", "b.wav", "--n", "64", "--ampl", "1", "--phase", "2", "-o", "no\rdir/o.wav"},
         nullptr, "no\\x0ddir"},
        {"spectrum C1", {"spectrum", "gone\xc2\x9b" "31m.wav", "--n", "64"}, nullptr, "gone\\u009b31m"},
        {"replay", {"replay", "gone\x1b[5m.json"}, nullptr, "gone\\x1b[5m"},
        {"stft", {"stft", "gone\x7f.wav", "-o", "s.wav", "--mode", "identity"}, nullptr, "gone\\x7f"},
        {"batch jobs file", {"batch", "jobs\x1b[1m.csv"}, nullptr, "jobs\\x1b[1m"},
        {"batch job", {"batch", "jobs.csv"},
         "kind,file1,pos1,file2,pos2,n,ampl,phase,k,invert,output\n"
         "synth,gone\x1b[31m.wav,0,b.wav,0,64,1,2,0,,o\x1b[32m.wav\n",
         "gone\\x1b[31m"},
    };
    for (const ControlCase& c : cases) {
        if (c.jobs)
            WriteWholeFile(dir.File("jobs.csv"), Bytes(c.jobs, c.jobs + std::strlen(c.jobs)));
        for (const char* locale : {"C", "en_US.UTF-8"}) {
            const CliRun run = RunCli(c.args, dir.Path().string(), locale);
            EXPECT_NE(run.nStatus, 0) << c.name;
            EXPECT_FALSE(HoldsRawControl(run.err)) << c.name << ": " << Printable(run.err);
            EXPECT_NE(run.err.find(c.shown), std::string::npos) << c.name << ": " << Printable(run.err);
        }
    }
}


// The lines a terminal shows after bytes: a carriage return goes to the first column, a line feed
// down a line, "ESC [ K" erases to the end of the line, every other byte is written where the
// cursor is. Any other control sequence is returned as a line "?ESC".
std::vector<std::string> Screen(const std::string& bytes)
{
    std::vector<std::string> lines(1);
    size_t row = 0, column = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            if (++row == lines.size())
                lines.emplace_back();
        } else if (c == '\x1b' && bytes.compare(i, 3, "\x1b[K") == 0) {
            if (column < lines[row].size())
                lines[row].resize(column);
            i += 2;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            lines.push_back("?ESC");
        } else {
            if (lines[row].size() <= column)
                lines[row].resize(column + 1, ' ');
            lines[row][column++] = c;
        }
    }
    return lines;
}

TEST_F(TerminalOutputTest, OnATerminalResultLinesAreWholeAndTheBarStaysBelowThem)
{
    nlohmann::json jobs = nlohmann::json::array();
    const int nJobs = 8;
    for (int i = 0; i < nJobs; ++i)
        jobs.push_back({{"file1", "a.wav"}, {"pos1", i}, {"file2", "b.wav"}, {"n", 1024}, {"ampl", 1}, {"phase", 2},
                        {"output", "out" + std::to_string(i) + ".wav"}});
    const std::string text = jobs.dump();
    WriteWholeFile(dir.File("jobs.json"), Bytes(text.begin(), text.end()));
    const auto [bytes, status] = RunCliOnTerminal({"batch", "jobs.json", "-j", "2"}, dir.Path().string());
    ASSERT_EQ(status, 0) << Printable(bytes);
    const std::vector<std::string> screen = Screen(bytes);
    std::string shown;
    for (const std::string& line : screen)
        shown += line + "\n";
    for (const std::string& line : screen)
        EXPECT_NE(line, "?ESC") << shown;
    for (int i = 0; i < nJobs; ++i) {
        const std::string name = "out" + std::to_string(i) + ".wav";
        const std::string expected = Digest(name) + "  " + name;
        EXPECT_EQ(std::count(screen.begin(), screen.end(), expected), 1) << expected << "\n" << shown;
    }
    // The bar is drawn once finished, on its own line, below every result line.
    const std::string bar = "[" + std::string(30, '#') + "] 8/8";
    const auto barLine = std::find(screen.begin(), screen.end(), bar);
    ASSERT_NE(barLine, screen.end()) << shown;
    for (auto line = barLine; line != screen.end(); ++line)
        EXPECT_EQ(line->find(".wav"), std::string::npos) << shown;
}

// Commands that show progress on a terminal end with their result line whole, at the first column.
struct ProgressCase {
    std::vector<std::string> args;
    std::string output;
    bool bDigest; // the line is "DIGEST  NAME", else the name alone
};

TEST_F(TerminalOutputTest, OnATerminalTheResultLineOfACommandWithProgressIsWhole)
{
    const ProgressCase cases[] = {
        {{"stft", "a.wav", "b.wav", "--length", "64", "-o", "stft.wav"}, "stft.wav", true},
        {{"spectrogram", "a.wav", "--length", "64", "-o", "picture.png"}, "picture.png", false},
    };
    for (const ProgressCase& c : cases) {
        const auto [bytes, status] = RunCliOnTerminal(c.args, dir.Path().string());
        ASSERT_EQ(status, 0) << Printable(bytes);
        const std::vector<std::string> screen = Screen(bytes);
        const std::string expected = c.bDigest ? Digest(c.output) + "  " + c.output : c.output;
        EXPECT_EQ(std::count(screen.begin(), screen.end(), expected), 1) << Printable(bytes);
    }
}

TEST_F(TerminalOutputTest, OnATerminalANamesControlCharactersAreShownEscaped)
{
    const auto [bytes, status] = RunCliOnTerminal(
        {"synth", "a.wav", "b.wav", "--n", "64", "--ampl", "1", "--phase", "2", "-o", "esc\x1b[31mred.wav"},
        dir.Path().string());
    ASSERT_EQ(status, 0) << Printable(bytes);
    EXPECT_EQ(bytes, Digest("esc\x1b[31mred.wav") + "  esc\\x1b[31mred.wav\r\n") << Printable(bytes);
}

} // namespace
