/*
 * Builds bash and zsh completion scripts from the CLI11 definitions of the program's sub-commands.
 * CompletionModel walks each sub-command's options and classifies every option value, first by the
 * ValueRules table and otherwise by whether CLI11 stores the value as a number; it also collects
 * each table entry that matched no option. The two script writers turn that model into shell text.
 * RunCompletionCommand checks its arguments, builds the model, writes the chosen script to
 * standard output or a file, and then reports stale table entries on standard error, so a script
 * is still written when the table is stale.
 */
#include "cli/completion.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "core/fft_sizes.h"
#include "core/spectrum_table.h"
#include "core/stft_synthesis.h"
#include "core/synth_request.h"
#include "engine/window_shapes.h"

namespace {

// What an option's value is when its stored type does not tell: fixed words, a folder, or a free
// text. command "" applies to every command with the option.
struct ValueRule {
    // An empty command makes the rule match the option in every sub-command that has it.
    std::string command;
    // It must begin with "--", because CompletionModel cuts off the first two characters before
    // asking CLI11 whether the option has this long name.
    std::string option; // its long name
    CompletedKind kind;
    // Read only when kind is Words; it is empty for the other kinds.
    std::vector<std::string> words;
};

// Each FFT size is written as a decimal word.
std::vector<std::string> SizeWords()
{
    std::vector<std::string> words;
    for (const int size : kFftSizes)
        words.push_back(std::to_string(size));
    return words;
}

std::vector<std::string> ModeWords()
{
    std::vector<std::string> words;
    for (const StftMode mode : kStftModes)
        words.push_back(StftModeName(mode));
    return words;
}

std::vector<std::string> ShapeWords()
{
    std::vector<std::string> words;
    for (const WindowShape shape : kWindowShapes)
        words.push_back(ShapeName(shape));
    return words;
}

// Each fraction denominator d becomes the word "1/d", so a d of 4 is offered as "1/4".
std::vector<std::string> HopWords()
{
    std::vector<std::string> words;
    for (const int d : kStftHopFractions)
        words.push_back("1/" + std::to_string(d));
    return words;
}

// The table is built once, on the first call. Its order matters: CompletionModel applies every
// rule that matches, so the last match wins. The `used` flags are indexed in parallel with this
// vector. Nothing entries suppress the Files default that a non-numeric option would otherwise
// get.
const std::vector<ValueRule>& ValueRules()
{
    static const std::vector<ValueRule> rules = {
        {"", "--n", CompletedKind::Words, SizeWords()},
        {"", "--ampl", CompletedKind::Words, {AmplSourceWord(1), AmplSourceWord(2), AmplSourceWord(0)}},
        {"", "--phase", CompletedKind::Words, {PhaseSourceWord(1), PhaseSourceWord(2), PhaseSourceWord(0)}},
        {"spectrum", "--format", CompletedKind::Words, SpectrumTableFormatWords()},
        {"", "--mode", CompletedKind::Words, ModeWords()},
        {"", "--modes", CompletedKind::Words, ModeWords()},
        {"", "--window", CompletedKind::Words, ShapeWords()},
        {"", "--scale", CompletedKind::Words,
         {StftScaleName(StftScale::Peak), StftScaleName(StftScale::Rms), StftScaleName(StftScale::None)}},
        {"", "--hop", CompletedKind::Words, HopWords()},
        {"score", "--measure", CompletedKind::Words, {"stoi", "estoi", "both"}},
        {"batch", "--out-dir", CompletedKind::Folders, {}},
        {"sweep", "--output", CompletedKind::Folders, {}},
        {"synth", "--k", CompletedKind::Nothing, {}},
        {"", "--length", CompletedKind::Nothing, {}},
        {"", "--lengths", CompletedKind::Nothing, {}},
        {"", "--seed", CompletedKind::Nothing, {}},
        {"", "--kit-seed", CompletedKind::Nothing, {}},
        {"", "--snr", CompletedKind::Nothing, {}},
    };
    return rules;
}

// A CLI11 type name counts as a number when it equals "INT", "UINT" or "FLOAT", or when it begins
// with one of them followed by a colon.
bool StoresNumber(const CLI::Option& option)
{
    const std::string type = option.get_type_name();
    for (const char* number : {"INT", "UINT", "FLOAT"})
        if (type == number || type.rfind(std::string(number) + ":", 0) == 0)
            return true;
    return false;
}

// Words between single quotes, for either shell (the words hold no quote).
std::string Quoted(const std::vector<std::string>& words)
{
    // The words are joined by single spaces inside one pair of quotes, so {"a","b"} becomes 'a b'
    // and an empty list becomes ''.
    std::string text = "'";
    for (size_t i = 0; i < words.size(); ++i)
        text += (i ? " " : "") + words[i];
    return text + "'";
}

// The commands keep the order CLI11 gives them, with "help" always last.
std::vector<std::string> CommandNames(const std::vector<CompletedCommand>& commands)
{
    std::vector<std::string> names;
    for (const CompletedCommand& command : commands)
        names.push_back(command.name);
    names.push_back("help"); // "trevask-cli help COMMAND"
    return names;
}

// No separator goes before the first name, so an empty list gives "" and {"a","b"} with "|" gives
// "a|b".
std::string Joined(const std::vector<std::string>& names, const char* separator)
{
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i ? separator : "") + names[i];
    return text;
}

} // namespace

std::vector<CompletedCommand> CompletionModel(const CLI::App& app, std::vector<std::string>& stale)
{
    // One flag per ValueRules entry. A flag is set when that rule matched an option of any
    // command, and it is never cleared.
    std::vector<bool> used(ValueRules().size(), false);
    std::vector<CompletedCommand> commands;
    // The filter accepts every sub-command, so the model lists all of them.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
        CompletedCommand command;
        command.name = sub->get_name();
        for (const CLI::Option* option : sub->get_options()) {
            // A positional argument does not become a completed option. Any positional argument,
            // whatever its type, marks the command as taking file names.
            if (!option->nonpositional()) {
                command.bFiles = true;
                continue;
            }
            CompletedOption completed;
            // Short names get one dash and long names two. All names of one option stay together,
            // so the scripts treat them as one choice.
            for (const std::string& name : option->get_snames())
                completed.names.push_back("-" + name);
            for (const std::string& name : option->get_lnames())
                completed.names.push_back("--" + name);
            // An option whose expected maximum count is zero is a flag. It keeps the Nothing
            // default and is never matched against the table.
            completed.bTakesValue = option->get_expected_max() > 0;
            if (completed.bTakesValue) {
                // The default applies until a rule matches: nothing is offered for a number, and
                // file names are offered for anything else.
                completed.kind = StoresNumber(*option) ? CompletedKind::Nothing : CompletedKind::Files;
                for (size_t r = 0; r < ValueRules().size(); ++r) {
                    const ValueRule& rule = ValueRules()[r];
                    if ((rule.command.empty() || rule.command == command.name) &&
                        option->check_lname(rule.option.substr(2))) {
                        completed.kind = rule.kind;
                        completed.words = rule.words;
                        used[r] = true;
                    }
                }
            }
            command.options.push_back(std::move(completed));
        }
        commands.push_back(std::move(command));
    }
    // A stale entry is written as "* --option" for a rule that applies to every command, and as
    // "command --option" otherwise.
    for (size_t r = 0; r < used.size(); ++r)
        if (!used[r])
            stale.push_back((ValueRules()[r].command.empty() ? "*" : ValueRules()[r].command) + " " +
                            ValueRules()[r].option);
    return commands;
}

// The generated function takes the first word after the program name that does not begin with '-'
// as the command. With no command it offers --help, --version or the command names. After "help"
// it offers command names only as the very next word. For each command, a case on the previous
// word completes option values; then a word beginning with '-' gets the command's option names,
// and any other word gets file names when the command takes them.
std::string BashCompletionScript(const std::vector<CompletedCommand>& commands)
{
    std::ostringstream out;
    out << "# bash completion for trevask-cli: commands, options, their fixed values and file names.\n"
           "# Written by `trevask-cli __completion bash` from the program's own definitions.\n"
           "_trevask_cli()\n"
           "{\n"
           "    local cur prev words cword split\n"
           "    _init_completion -s || return\n"
           "\n"
           "    local command= i\n"
           "    for ((i = 1; i < cword; i++)); do\n"
           "        case ${words[i]} in\n"
           "            -*) ;;\n"
           "            *) command=${words[i]}; break ;;\n"
           "        esac\n"
           "    done\n"
           "\n"
           "    case $command in\n"
           "        '')\n"
           "            if [[ $cur == -* ]]; then\n"
           "                COMPREPLY=($(compgen -W '--help --version' -- \"$cur\"))\n"
           "            else\n"
           "                COMPREPLY=($(compgen -W "
        << Quoted(CommandNames(commands))
        << " -- \"$cur\"))\n"
           "            fi\n"
           "            ;;\n"
           "        help)\n"
           "            ((cword == i + 1)) && COMPREPLY=($(compgen -W "
        << Quoted(CommandNames(commands)) << " -- \"$cur\"))\n"
        << "            ;;\n";
    for (const CompletedCommand& command : commands) {
        out << "        " << command.name << ")\n"
            << "            case $prev in\n";
        // This collects the names of every option, flags included, so that a word beginning with a
        // dash is completed against all of them.
        std::vector<std::string> names;
        for (const CompletedOption& option : command.options) {
            names.insert(names.end(), option.names.begin(), option.names.end());
            if (!option.bTakesValue)
                continue;
            // The names are joined with "|" into one bash case pattern, such as "-o|--output)".
            out << "                " << Joined(option.names, "|") << ")\n                    ";
            switch (option.kind) {
            case CompletedKind::Words: out << "COMPREPLY=($(compgen -W " << Quoted(option.words) << " -- \"$cur\"))"; break;
            case CompletedKind::Files: out << "_filedir"; break;
            case CompletedKind::Folders: out << "_filedir -d"; break;
            // The ':' is a no-op, so nothing is offered, and the "return" that follows keeps
            // option names and file names from being offered for the value.
            case CompletedKind::Nothing: out << ":"; break;
            }
            out << "\n                    return ;;\n";
        }
        out << "            esac\n"
               "            $split && return\n"
               "            if [[ $cur == -* ]]; then\n"
               "                COMPREPLY=($(compgen -W "
            << Quoted(names) << " -- \"$cur\"))\n";
        // Without positional arguments a word that does not begin with a dash gets no reply at
        // all.
        if (command.bFiles)
            out << "            else\n"
                   "                _filedir\n";
        out << "            fi\n"
               "            ;;\n";
    }
    out << "    esac\n"
           "} &&\n"
           "    complete -F _trevask_cli trevask-cli\n";
    return out.str();
}

// The generated function uses _arguments -C with two states: the first word is completed from the
// command names, and later words dispatch on $words[1]. Each option name becomes its own
// single-quoted spec, so neither names nor words may contain a single quote.
std::string ZshCompletionScript(const std::vector<CompletedCommand>& commands)
{
    std::ostringstream out;
    out << "#compdef trevask-cli\n"
           "# zsh completion for trevask-cli: commands, options, their fixed values and file names.\n"
           "# Written by `trevask-cli __completion zsh` from the program's own definitions.\n"
           "\n"
           "_trevask-cli() {\n"
           "  local curcontext=$curcontext state line ret=1\n"
           "  local -a commands\n"
           "  commands=("
        << Joined(CommandNames(commands), " ")
        << ")\n"
           "  _arguments -C \\\n"
           "    '(- :)--help' '(- :)--version' \\\n"
           "    '1:command:->command' \\\n"
           "    '*::argument:->argument' && ret=0\n"
           "  case $state in\n"
           "    command)\n"
           "      _describe -t commands 'trevask-cli command' commands && ret=0\n"
           "      ;;\n"
           "    argument)\n"
           "      curcontext=${curcontext%:*:*}:trevask-cli-$words[1]:\n"
           "      case $words[1] in\n"
           "        help)\n"
           "          _arguments '1:command:("
        << Joined(CommandNames(commands), " ") << ")' && ret=0\n"
        << "          ;;\n";
    for (const CompletedCommand& command : commands) {
        out << "        " << command.name << ")\n"
            << "          _arguments";
        for (const CompletedOption& option : command.options) {
            for (const std::string& name : option.names) {
                const bool bLong = name.rfind("--", 0) == 0;
                out << " \\\n            '" << name;
                if (option.bTakesValue) {
                    // A long name gets "=", so zsh accepts its value either after an equals sign
                    // or as the next word. A short name takes its value only as the next word.
                    out << (bLong ? "=" : "") << ":value:";
                    switch (option.kind) {
                    case CompletedKind::Words: out << "(" << Joined(option.words, " ") << ")"; break;
                    case CompletedKind::Files: out << "_files"; break;
                    case CompletedKind::Folders: out << "_files -/"; break;
                    // An action of a single blank makes zsh show the "value" message and offer no
                    // candidates.
                    case CompletedKind::Nothing: out << " "; break;
                    }
                }
                out << "'";
            }
        }
        // Any remaining positional word is completed as a file name.
        if (command.bFiles)
            out << " \\\n            '*:file:_files'";
        out << " && ret=0\n"
               "          ;;\n";
    }
    out << "      esac\n"
           "      ;;\n"
           "  esac\n"
           "  return ret\n"
           "}\n"
           "\n"
           "_trevask-cli \"$@\"\n";
    return out.str();
}

// args[0] is the hidden command word itself, args[1] names the shell and the optional args[2]
// names the output file. Anything else is a usage error and returns 2.
int RunCompletionCommand(const CLI::App& app, const std::vector<std::string>& args)
{
    if (args.size() < 2 || args.size() > 3 || (args[1] != "bash" && args[1] != "zsh")) {
        std::cerr << "trevask-cli " << kCompletionCommand << " bash|zsh [FILE]\n";
        return 2;
    }
    std::vector<std::string> stale;
    const std::vector<CompletedCommand> commands = CompletionModel(app, stale);
    const std::string script = args[1] == "bash" ? BashCompletionScript(commands) : ZshCompletionScript(commands);
    if (args.size() == 3) {
        // The file is opened binary and truncated, so an existing file is replaced in place rather
        // than placed atomically.
        std::ofstream file(args[2], std::ios::binary | std::ios::trunc);
        // Both the write and the flush are checked. The reason printed is whatever errno holds
        // after the failed stream operation.
        if (!(file << script) || !file.flush()) {
            std::cerr << args[2] << ": " << std::strerror(errno) << "\n";
            return 1;
        }
    } else {
        std::cout << script;
    }
    for (const std::string& entry : stale)
        std::cerr << "completion: no option " << entry << "\n";
    // Stale entries are reported only after the script is written, so a stale table still produces
    // a script but ends with status 1.
    return stale.empty() ? 0 : 1;
}
