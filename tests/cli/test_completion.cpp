// trevask-cli's shell completion: the bash script driven by bash-completion as a shell drives it
// (a table of command lines and what completes them), every option of every command's help offered
// by both scripts, every fixed word offered accepted by the command, and the zsh script loaded by
// compinit and driven as an interactive zsh on a pseudo-terminal drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "core/messages.h"
#include "support_cli.h"

namespace fs = std::filesystem;

namespace {

// bash-completion's main script is sourced before the program's script so that its helper
// functions exist. The bash -c line exits with 3 if either file cannot be sourced.
const char* const kBashCompletion = "/usr/share/bash-completion/bash_completion";

// Collapses the output into a set and drops empty lines. An empty COMPREPLY prints a single empty
// line, which therefore becomes an empty set. Comparisons check which words are offered, never
// their order or how often each appears.
std::set<std::string> Lines(const std::string& text)
{
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.insert(line);
    return lines;
}

// Brackets each word so a failure message shows empty words and spaces. Equal sets always give
// equal text because std::set keeps its words sorted.
std::string Listed(const std::set<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += "[" + word + "] ";
    return text;
}

// The fixture's folder holds exactly vowel.wav, chord.wav and the results folder. The file and
// folder completions below expect exactly these entries.
class CompletionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteWholeFile(dir.File("vowel.wav"), Pcm16File(TestSamples(4000, 0.05, 0.4, 1), 1, 8000));
        WriteWholeFile(dir.File("chord.wav"), Pcm16File(TestSamples(4000, 0.21, 0.013, 2), 1, 8000));
        fs::create_directories(dir.Path() / "results");
    }

    // What the bash script offers for the command line words, the last being completed, in the
    // test's folder; the words start with "trevask-cli".
    std::set<std::string> Bash(const std::vector<std::string>& words) const
    {
        // Inside bash -c, $0 is "bash", $1 is bash_completion and $2 is the program's script.
        // After "shift 2" only the command words are left. COMP_CWORD is the last word's index,
        // and COMP_POINT is the length of the joined line, which puts the cursor at its end. The
        // function gets the command, the current word and the previous word, as bash passes them.
        std::vector<std::string> args = {
            "--norc", "--noprofile", "-c",
            "source \"$1\" && source \"$2\" || exit 3; shift 2\n"
            "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMP_LINE=\"$*\"; COMP_POINT=${#COMP_LINE}\n"
            "_trevask_cli trevask-cli \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD - 1]}\"\n"
            "printf '%s\\n' \"${COMPREPLY[@]}\"",
            "bash", kBashCompletion, TREVASK_BASH_COMPLETION};
        args.insert(args.end(), words.begin(), words.end());
        // It runs in the fixture's folder, so file names are completed from its entries.
        const CliRun run = RunProgram("/bin/bash", args, dir.Path().string());
        EXPECT_EQ(run.nStatus, 0) << run.err;
        // The script may print no warnings while it completes.
        EXPECT_EQ(run.err, "");
        return Lines(run.out);
    }

    TempDir dir;
};

struct BashCase {
    std::vector<std::string> words; // after "trevask-cli"
    std::set<std::string> offered;  // exactly these
};

// For example, "spectrum vowel.wav --n 1" offers only 1024 and 16384, the sizes starting with "1".
// "--phase=z" shows that a value joined with = is completed. "synth --k" and "spectrum --pos",
// which take no fixed words, offer nothing at all, not even file names.
TEST_F(CompletionTest, BashOffersCommandsOptionsFixedWordsAndFiles)
{
    const BashCase cases[] = {
        {{"sy"}, {"synth"}},
        {{"sp"}, {"spectrum", "spectrogram"}},
        {{"--ver"}, {"--version"}},
        {{"help", "st"}, {"stft"}},
        {{"synth", "--am"}, {"--ampl"}},
        {{"synth", "--f"}, {"--force"}},
        {{"batch", "--out"}, {"--out-dir"}},
        {{"info", "--json", "--h"}, {"--help"}},
        {{"synth", "--force", "--inv"}, {"--invert"}},
        {{"synth", "--n", ""}, {"64", "256", "1024", "4096", "16384", "65536"}},
        {{"spectrum", "vowel.wav", "--n", "1"}, {"1024", "16384"}},
        {{"synth", "vowel.wav", "--ampl", ""}, {"1", "2", "flat"}},
        {{"synth", "--phase", ""}, {"1", "2", "zero"}},
        {{"synth", "--phase=z"}, {"zero"}},
        {{"stft", "--window", "h"}, {"hann", "hamming"}},
        {{"spectrogram", "--window", "k"}, {"kaiser"}},
        {{"stft", "--mode", "mag"}, {"magnitude-zero-phase", "magnitude-random-phase"}},
        {{"stft", "--scale", ""}, {"peak", "rms", "none"}},
        {{"stft", "--hop", ""}, {"1/2", "1/4", "1/8"}},
        {{"score", "--measure", "e"}, {"estoi"}},
        {{"synth", "v"}, {"vowel.wav"}},
        {{"synth", "vowel.wav", "c"}, {"chord.wav"}},
        {{"synth", "vowel.wav", "chord.wav", "-o", "v"}, {"vowel.wav"}},
        {{"info", "vowel.wav", ""}, {"vowel.wav", "chord.wav", "results"}},
        {{"batch", "jobs.csv", "--out-dir", ""}, {"results"}},
        {{"synth", "--k", ""}, {}},
        {{"spectrum", "--pos", ""}, {}},
    };
    for (const BashCase& c : cases) {
        std::vector<std::string> words = {"trevask-cli"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        std::string line;
        for (const std::string& word : c.words)
            line += word + " ";
        EXPECT_EQ(Listed(Bash(words)), Listed(c.offered)) << line;
    }
    // Every fixed set offered for --format holds the two table formats.
    const std::set<std::string> formats = Bash({"trevask-cli", "spectrum", "--format", ""});
    EXPECT_TRUE(formats.count("csv") && formats.count("json")) << Listed(formats);
}

// The commands trevask-cli --help lists, and the options CMD --help lists for each.
std::vector<std::string> HelpCommands()
{
    const CliRun help = RunCli({"--help"});
    EXPECT_EQ(help.nStatus, 0);
    std::vector<std::string> commands;
    const std::regex line(R"(^  ([a-z]+)\s{2,})");
    // The help is Russian (the C locale): its list of commands comes under the catalogue's heading.
    const size_t list = help.out.find(Text(Msg::LabelCommands, Language::Russian) + ":");
    EXPECT_NE(list, std::string::npos) << help.out;
    std::istringstream in(help.out.substr(list == std::string::npos ? 0 : list));
    for (std::string text; std::getline(in, text);)
        if (std::smatch m; std::regex_search(text, m, line))
            commands.push_back(m[1]);
    return commands;
}

// The regex takes each name that starts a line after its indent, or follows a comma directly, and
// begins with a letter after one or two dashes. A line such as "  -j,--threads" yields both -j and
// --threads.
std::set<std::string> HelpOptions(const std::string& command)
{
    const CliRun help = RunCli({command, "--help"});
    EXPECT_EQ(help.nStatus, 0) << command;
    std::set<std::string> options;
    const std::regex option(R"((?:^\s+|,)(--?[A-Za-z][A-Za-z0-9-]*))");
    std::istringstream in(help.out);
    for (std::string text; std::getline(in, text);)
        for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
            options.insert((*it)[1]);
    return options;
}

// The test asks for at least 9 commands and at least 2 options in each command's help. Bash must
// offer every command for an empty word and every option for "-". The zsh script is only searched
// as text here.
TEST_F(CompletionTest, BothScriptsOfferEveryOptionOfEveryCommandsHelp)
{
    const std::vector<std::string> commands = HelpCommands();
    ASSERT_GE(commands.size(), 9u) << "commands read from the help";
    const std::string zsh = [] {
        const Bytes bytes = ReadWholeFile(TREVASK_ZSH_COMPLETION);
        return std::string(bytes.begin(), bytes.end());
    }();
    const std::set<std::string> offeredCommands = Bash({"trevask-cli", ""});
    for (const std::string& command : commands) {
        EXPECT_TRUE(offeredCommands.count(command)) << command;
        const std::set<std::string> options = HelpOptions(command);
        EXPECT_GE(options.size(), 2u) << command;
        const std::set<std::string> offered = Bash({"trevask-cli", command, "-"});
        // A command's zsh branch is found by its label on a line of its own, indented by eight
        // spaces, and runs up to the next ";;". If no ";;" follows, substr takes the rest of the
        // script.
        const size_t start = zsh.find("\n        " + command + ")\n");
        ASSERT_NE(start, std::string::npos) << command;
        const std::string zshCommand = zsh.substr(start, zsh.find(";;", start) - start);
        for (const std::string& option : options) {
            EXPECT_TRUE(offered.count(option)) << command << " " << option << " (bash)";
            // Each option must appear in that branch right after a single quote.
            EXPECT_NE(zshCommand.find("'" + option), std::string::npos) << command << " " << option << " (zsh)";
        }
    }
}

// Each command line runs with every word the completion offers at its {} (the sounds and folder of
// the test's fixture), so no offered word is one the command refuses.
struct AcceptedCase {
    std::vector<std::string> words; // after "trevask-cli", one of them "{}"
    std::string only = {};          // when given, the one word offered that the line is for,
    std::string except = {};        // or the one it is not for (the modes of one sound and of two)
};

// The words before "{}" are completed with an empty current word, and then the whole line is run
// once for each word offered. --force lets every run overwrite the same output. With two sounds
// only "swap" is tried as a mode; with one sound every mode except "swap" is tried.
TEST_F(CompletionTest, EveryOfferedFixedWordIsAccepted)
{
    const AcceptedCase cases[] = {
        {{"synth", "vowel.wav", "chord.wav", "--n", "{}", "--ampl", "1", "--phase", "2", "-o", "o.wav", "--force"}},
        {{"synth", "vowel.wav", "chord.wav", "--n", "64", "--ampl", "{}", "--phase", "2", "-o", "o.wav", "--force"}},
        {{"synth", "vowel.wav", "chord.wav", "--n", "64", "--ampl", "1", "--phase", "{}", "-o", "o.wav", "--force"}},
        {{"spectrum", "vowel.wav", "--n", "64", "--format", "{}", "-o", "table.out", "--force"}},
        {{"stft", "vowel.wav", "chord.wav", "--mode", "{}", "--length", "64", "-o", "s.wav", "--force"}, "swap"},
        {{"stft", "vowel.wav", "--mode", "{}", "--length", "64", "-o", "s.wav", "--force"}, "", "swap"},
        {{"stft", "vowel.wav", "chord.wav", "--window", "{}", "--length", "64", "-o", "s.wav", "--force"}},
        {{"stft", "vowel.wav", "chord.wav", "--scale", "{}", "--length", "64", "-o", "s.wav", "--force"}},
        {{"stft", "vowel.wav", "chord.wav", "--hop", "{}", "--length", "64", "-o", "s.wav", "--force"}},
        {{"score", "vowel.wav", "vowel.wav", "--measure", "{}"}},
    };
    for (const AcceptedCase& c : cases) {
        const auto slot = std::find(c.words.begin(), c.words.end(), "{}");
        ASSERT_NE(slot, c.words.end());
        std::vector<std::string> line = {"trevask-cli"};
        line.insert(line.end(), c.words.begin(), slot);
        line.push_back("");
        const std::set<std::string> offered = Bash(line);
        // The failure message names the option that was completed, the word just before the slot.
        EXPECT_FALSE(offered.empty()) << *(slot - 1);
        for (const std::string& word : offered) {
            if ((!c.only.empty() && word != c.only) || word == c.except)
                continue;
            std::vector<std::string> args = c.words;
            // The slot's index comes from the iterator's distance from the start of the words.
            args[static_cast<size_t>(slot - c.words.begin())] = word;
            const CliRun run = RunCli(args, dir.Path().string());
            EXPECT_EQ(run.nStatus, 0) << *(slot - 1) << " " << word << ": " << run.err;
        }
    }
}

// The scripts the build installed must equal what "__completion bash" and "__completion zsh"
// print, so neither script can fall behind the program. "fish" is refused with exit 2.
TEST_F(CompletionTest, TheBuildWritesTheScriptsTheProgramWritesWithNoStaleEntry)
{
    for (const auto& [shell, path] : {std::pair{"bash", TREVASK_BASH_COMPLETION}, std::pair{"zsh", TREVASK_ZSH_COMPLETION}}) {
        const CliRun run = RunCli({"__completion", shell});
        EXPECT_EQ(run.nStatus, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const Bytes built = ReadWholeFile(path);
        EXPECT_EQ(run.out, std::string(built.begin(), built.end())) << shell;
    }
    EXPECT_EQ(RunCli({"__completion", "fish"}).nStatus, 2);
}

// Drives an interactive zsh on a pseudo-terminal (zpty): compinit with the script, the line typed
// and a tab; every word zsh's completion adds is written to the result file, then "--end--".
const char* const kZshDriver = R"(zmodload zsh/zpty || exit 3
zpty z zsh -f -i
zpty -w z "PS1=''; fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -d ${(q)2}.dump"
zpty -w z "compadd() { if (( \${@[(I)-[OAD]]} )); then builtin compadd \"\$@\"; return; fi; local -a hits; builtin compadd -O hits \"\$@\"; print -rl -- \$hits >> ${(q)2}; builtin compadd \"\$@\" }"
zpty -w z "comppostfuncs=(done_); done_() { print -r -- --end-- >> ${(q)2} }"
zpty -w z "$3"$'\t'
for i in {1..400}; do
  [[ -f $2 ]] && grep -q -- '^--end--$' $2 && break
  zpty -r -t z line
  sleep 0.05
done
zpty -d z
)";

struct ZshCase {
    std::string line;              // typed after "trevask-cli "
    std::set<std::string> offered; // exactly these
};

// The script is copied as _trevask-cli because compinit finds completion functions by file name on
// fpath. The driver gets the functions folder, a result file and the typed line. It waits up to
// 400 × 0.05 s, which is 20 s, for "--end--".
TEST_F(CompletionTest, ZshOffersCommandsOptionsFixedWordsAndFiles)
{
    if (!fs::exists("/usr/bin/zsh"))
        GTEST_SKIP() << "zsh is not installed";
    TempDir work;
    fs::create_directories(work.Path() / "functions");
    fs::copy_file(TREVASK_ZSH_COMPLETION, work.Path() / "functions" / "_trevask-cli");
    WriteWholeFile(work.File("drive.zsh"), Bytes(kZshDriver, kZshDriver + std::strlen(kZshDriver)));
    const ZshCase cases[] = {
        {"sy", {"synth"}},
        {"help st", {"stft"}},
        {"synth --am", {"--ampl"}},
        {"synth --n ", {"64", "256", "1024", "4096", "16384", "65536"}},
        {"synth vowel.wav --ampl ", {"1", "2", "flat"}},
        {"synth --phase=z", {"zero"}},
        {"stft --window k", {"kaiser"}},
        {"score --measure e", {"estoi"}},
        {"synth v", {"vowel.wav"}},
        {"synth vowel.wav chord.wav -o c", {"chord.wav"}},
        {"batch jobs.csv --out-dir ", {"results"}},
        {"synth --k ", {}},
    };
    int n = 0;
    for (const ZshCase& c : cases) {
        // Each case writes to a result file of its own, so words left by one case cannot satisfy
        // another.
        const std::string result = work.File("offered" + std::to_string(n++));
        const CliRun run = RunProgram("/usr/bin/zsh", {"-f", work.File("drive.zsh"), work.File("functions"), result,
                                                       "trevask-cli " + c.line},
                                      dir.Path().string());
        EXPECT_EQ(run.nStatus, 0) << run.err;
        std::set<std::string> offered = Lines([&] {
            const Bytes bytes = ReadWholeFile(result);
            return std::string(bytes.begin(), bytes.end());
        }());
        // Without "--end--" the completion never finished, and the words read could be incomplete.
        // std::set::erase returns 1 when the marker is present.
        EXPECT_EQ(offered.erase("--end--"), 1u) << c.line << ": no completion ran";
        EXPECT_EQ(Listed(offered), Listed(c.offered)) << c.line;
    }
}

// First zsh -n checks the script's syntax. Then compinit must register _trevask-cli for
// trevask-cli in _comps. autoload +X loads the function's body without running it, and the body
// has to use _arguments.
TEST_F(CompletionTest, ZshLoadsTheScriptThroughCompinit)
{
    if (!fs::exists("/usr/bin/zsh"))
        GTEST_SKIP() << "zsh is not installed";
    const fs::path functions = dir.Path() / "functions";
    fs::create_directories(functions);
    fs::copy_file(TREVASK_ZSH_COMPLETION, functions / "_trevask-cli");
    const CliRun syntax = RunProgram("/usr/bin/zsh", {"-n", TREVASK_ZSH_COMPLETION});
    EXPECT_EQ(syntax.nStatus, 0) << syntax.err;
    const CliRun run = RunProgram(
        "/usr/bin/zsh",
        {"-f", "-c",
         "fpath=(\"$1\" $fpath); autoload -Uz compinit && compinit -u -d \"$2\" || exit 3\n"
         "print -r -- \"${_comps[trevask-cli]}\"\n"
         "autoload +X _trevask-cli && [[ $functions[_trevask-cli] == *_arguments* ]] && print loaded",
         "zsh", functions.string(), dir.File("zcompdump")});
    EXPECT_EQ(run.nStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::set<std::string> lines = Lines(run.out);
    EXPECT_TRUE(lines.count("_trevask-cli")) << run.out;
    EXPECT_TRUE(lines.count("loaded")) << run.out;
}

} // namespace
