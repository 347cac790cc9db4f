/*
 * Builds the trevask-cli synth command for a SynthRequest and parses the pieces such a command is
 * made of: FILE@POS arguments and the amplitude and phase source words. SynthCommandLine runs
 * every user-given word through ShellQuote. The *SourceWord functions write 1, 2 and 0 as words
 * that the matching Parse* functions read back to the same numbers.
 */
#include "core/synth_request.h"

#include <charconv>

#include "core/number_text.h"

std::string ShellQuote(std::string_view word)
{
    // An empty word is not plain, so it still becomes a shell word: ''.
    const bool plain = !word.empty() && word.find_first_not_of(
                                            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "0123456789@%+=:,./_-") == std::string_view::npos;
    if (plain)
        return std::string(word);
    std::string quoted = "'";
    for (const char c : word) {
        // A single quote cannot appear inside single quotes, so the quoted run is closed, an
        // escaped quote added and the run reopened: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string SynthCommandLine(const SynthRequest& r)
{
    std::string line = "trevask-cli synth ";
    // Path and position are quoted as one word: "my file.wav@300" becomes 'my file.wav@300'.
    line += ShellQuote(r.path1 + "@" + std::to_string(r.nPos1)) + " ";
    line += ShellQuote(r.path2 + "@" + std::to_string(r.nPos2));
    line += " --n " + std::to_string(r.N);
    line += std::string(" --ampl ") + AmplSourceWord(r.mix.nAmplSource);
    line += std::string(" --phase ") + PhaseSourceWord(r.mix.nPhaseSource);
    // Comparing bits rather than values means a k of -0, which equals 0 as a float, is still
    // written; only +0 is left out.
    if (FloatBits(r.mix.fPhaseFactor) != 0)
        line += " " + ShellQuote("--k=" + FactorText(r.mix.fPhaseFactor));
    if (r.mix.bInvertPhase)
        line += " --invert";
    line += " -o " + ShellQuote(r.output);
    return line;
}

std::optional<FileAtPos> SplitFileAtPos(std::string_view arg)
{
    const size_t at = arg.rfind('@');
    // No '@', an '@' at the end, or non-digits after it: "a@b" gives path "a@b" at position 0.
    if (at == std::string_view::npos || at + 1 == arg.size() ||
        arg.find_first_not_of("0123456789", at + 1) != std::string_view::npos)
        return FileAtPos{std::string(arg), 0};
    int32_t pos = 0;
    const auto result = std::from_chars(arg.data() + at + 1, arg.data() + arg.size(), pos);
    // Digits beyond the int32_t range make from_chars report an error, so "f@2147483648" gives
    // nothing.
    if (result.ec != std::errc() || result.ptr != arg.data() + arg.size())
        return std::nullopt;
    return FileAtPos{std::string(arg.substr(0, at)), pos};
}

std::optional<int> ParseAmplSource(std::string_view word)
{
    if (word == "1" || word == "2")
        return word[0] - '0';
    if (word == "flat")
        return 0;
    return std::nullopt;
}

std::optional<int> ParsePhaseSource(std::string_view word)
{
    if (word == "1" || word == "2")
        return word[0] - '0';
    if (word == "zero")
        return 0;
    return std::nullopt;
}

// Any number other than 1 or 2 gets the word for 0.
const char* AmplSourceWord(int nSource) { return nSource == 1 ? "1" : nSource == 2 ? "2" : "flat"; }
const char* PhaseSourceWord(int nSource) { return nSource == 1 ? "1" : nSource == 2 ? "2" : "zero"; }
