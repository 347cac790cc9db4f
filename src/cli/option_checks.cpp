/*
 * Checks for command-line values and names, with messages in the program's language.
 * DecimalRangeFault accepts only plain decimal digits within a range, and DecimalRange wraps it as
 * a CLI11 validator. UnknownCommandFault suggests the closest known command through NearestName,
 * which compares by edit distance ignoring ASCII case. HasExtension compares a path's ending, also
 * ignoring ASCII case.
 */
#include "cli/option_checks.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "core/messages.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Levenshtein distance kept in a single row; diagonal holds the previous row's value at j-1.
// "synt" against "synth" gives 1, and "HELP" against "help" gives 0.
size_t EditDistance(const std::string& a, const std::string& b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

std::string DecimalRangeFault(const std::string& text, long long lo, long long hi)
{
    // A leading '-' is skipped only when lo is negative, so with lo=0 "-5" fails the digit test.
    // "+5", "0x10", " 5" and "" fail it too and are reported as not a number.
    const size_t digitsFrom = lo < 0 && !text.empty() && text[0] == '-' ? 1 : 0;
    const bool bDigits = text.size() > digitsFrom &&
                         text.find_first_not_of("0123456789", digitsFrom) == std::string::npos;
    long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!bDigits)
        return Text(Msg::NotADecimalNumber, {text, std::to_string(lo), std::to_string(hi)});
    // A digit string too long for long long makes from_chars fail with result_out_of_range, which
    // is reported as out of range rather than as not a number.
    if (result.ec != std::errc() || value < lo || value > hi)
        return Text(Msg::NumberOutOfRange, {text, std::to_string(lo), std::to_string(hi)});
    return {};
}

CLI::Validator DecimalRange(long long lo, long long hi)
{
    return CLI::Validator([lo, hi](std::string& text) { return DecimalRangeFault(text, lo, hi); },
                          "INT " + std::to_string(lo) + ".." + std::to_string(hi));
}

std::string NearestName(const std::string& name, const std::vector<std::string>& known)
{
    std::string nearest;
    // Only a strictly smaller distance replaces the current best, so on a tie the earlier name in
    // known wins.
    size_t best = SIZE_MAX;
    for (const std::string& candidate : known) {
        const size_t distance = EditDistance(name, candidate);
        if (distance < best) {
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

std::string UnknownCommandFault(const std::string& argument, const std::vector<std::string>& commands)
{
    // An argument that begins with '-' is an option and is left to the parser.
    if (argument.empty() || argument[0] == '-' || std::find(commands.begin(), commands.end(), argument) != commands.end())
        return {};
    return Text(Msg::UnknownCommand, {argument, NearestName(argument, commands)});
}

bool HasExtension(std::string_view path, std::string_view extension)
{
    return path.size() >= extension.size() &&
           std::equal(extension.begin(), extension.end(), path.end() - static_cast<std::ptrdiff_t>(extension.size()),
                      [](char e, char p) { return Lower(e) == Lower(p); });
}
