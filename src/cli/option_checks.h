// The command line's own rules, with messages in plain words in the program's language: whole
// numbers are decimal digits within a stated range (never hexadecimal, never a range bound written
// with hundreds of digits), the number of workers has a stated cap, an unknown command is named
// with the nearest known one, and a file's format from its name ignores the name's case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "core/value_checks.h" // kMaxWorkers: the most workers (-j) any command starts


// "" when text is a decimal whole number from lo to hi (a '-' first only when lo is negative), else
// the reason in the program's language.
std::string DecimalRangeFault(const std::string& text, long long lo, long long hi);
// The same as a check for an option's value.
CLI::Validator DecimalRange(long long lo, long long hi);

// The known name nearest to name by edit distance (case ignored); "" when known is empty.
std::string NearestName(const std::string& name, const std::vector<std::string>& known);
// "" when argument (the first after the program's name) is a known command, an option, or absent;
// else the message naming it and the nearest command.
std::string UnknownCommandFault(const std::string& argument, const std::vector<std::string>& commands);

// Whether path ends in extension (".json"), in any case.
bool HasExtension(std::string_view path, std::string_view extension);
