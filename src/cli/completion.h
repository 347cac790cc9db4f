// Shell completion for trevask-cli, written from the command line's own definitions: its commands,
// each command's options, the fixed words an option takes, and which arguments name files or
// folders. The build runs the hidden command "trevask-cli __completion bash|zsh FILE" to write the
// scripts the package installs, so they list exactly the options the program parses.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

// The hidden first argument that writes a completion script.
inline constexpr const char* kCompletionCommand = "__completion";

// What is completed for an option's value or a positional argument.
enum class CompletedKind {
    Words,   // one of a fixed set of words
    Files,   // a file name
    Folders, // a folder name
    Nothing, // a number or a free text: nothing is offered
};

struct CompletedOption {
    std::vector<std::string> names; // "-o", "--output"
    bool bTakesValue = false;
    CompletedKind kind = CompletedKind::Nothing; // of the value
    std::vector<std::string> words;              // for CompletedKind::Words
};

struct CompletedCommand {
    std::string name;
    std::vector<CompletedOption> options;
    bool bFiles = false; // it takes positional file arguments
};

// The commands of app, in its order, as the scripts complete them. An option's value is completed
// from the table of fixed words, folders and free texts kept beside this function; a value the
// table does not name is a number (nothing offered) when the option stores a number, else a file
// name. stale receives each table entry that names no option of app.
std::vector<CompletedCommand> CompletionModel(const CLI::App& app, std::vector<std::string>& stale);

// The scripts: bash (for bash-completion, function _trevask_cli) and zsh (#compdef, function
// _trevask-cli).
std::string BashCompletionScript(const std::vector<CompletedCommand>& commands);
std::string ZshCompletionScript(const std::vector<CompletedCommand>& commands);

// "__completion SHELL [FILE]" (args from the first after the program's name): the script on
// standard output or into FILE. 0 when written and the table has no stale entry; 1 otherwise
// (with the reason on standard error); 2 for a shell it does not know.
int RunCompletionCommand(const CLI::App& app, const std::vector<std::string>& args);
