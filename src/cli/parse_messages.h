// The command line parser's own words in the program's language: the frame of the help (its
// headings, the help option, the kinds of values) and every refusal of a command line, said in
// plain words that name the option or argument concerned.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

// Puts the help of app and of all its commands into the program's language. Called once every
// command and option is added.
void SpeakProgramLanguage(CLI::App& app);

// The kind of value an option takes, as its help shows it ("WHOLE-NUMBER 1..256"), from the
// parser's type name ("INT:INT 1..256").
std::string ValueKindText(const std::string& typeName);

// The message for a refusal by the parser of app, in the program's language; args: the command
// line as given, named in the one refusal without a plainer text.
std::string PlainParseMessage(const CLI::ParseError& error, const CLI::App& app, const std::vector<std::string>& args);
