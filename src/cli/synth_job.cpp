/*
 * Turns the text fields of a synthesis job into a SynthRequest. Each field is checked in turn, and
 * the first fault stops the build with its message in error. The single-value readers each fill an
 * output and return whether the text was good. BuildSynthJob chains them with short-circuit ||, so
 * no field after a failing one is read. It then parses the sources, k and invert, and copies the
 * paths into the request only after every check has passed.
 */
#include "cli/synth_job.h"

#include <charconv>

#include "core/fft_sizes.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/synth_checks.h"
#include "core/synth_request.h"
#include "core/window_checks.h"

namespace {

// "1", "true", "yes", "on" or "0", "false", "no", "off" in any case (as spreadsheets write TRUE
// and FALSE), or "" (not given).
std::optional<int> ParseInvert(const std::string& text)
{
    // Only the ASCII bytes A to Z are lowered, one byte at a time, so "TRUE" becomes "true". Every
    // other byte passes unchanged, so a non-ASCII spelling never matches a word.
    std::string word;
    for (const char c : text)
        word += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (word == "1" || word == "true" || word == "yes" || word == "on")
        return 1;
    // An empty word counts as 0, so an invert field that was not given reads as false rather than
    // as an error.
    if (word.empty() || word == "0" || word == "false" || word == "no" || word == "off")
        return 0;
    return std::nullopt;
}

} // namespace

bool NeedValue(const std::string& text, const char* name, std::string& error)
{
    if (text.empty())
        error = Text(Msg::MissingValue, {name});
    return !text.empty();
}

bool ReadPosition(const std::string& text, const char* name, int32_t& nPos, std::string& error)
{
    // nPos is set to 0 first, so an empty text leaves the default position and still succeeds.
    nPos = 0;
    if (text.empty())
        return true;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), nPos);
    // ptr must reach the end, so "12x" is refused. "-3" parses, but nPos < 0 refuses it. A value
    // beyond int32_t gives result_out_of_range.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || nPos < 0) {
        error = Text(Msg::BadValue, {text, name});
        return false;
    }
    return true;
}

bool ReadSwitch(const std::string& text, const char* name, bool& value, std::string& error)
{
    const auto read = ParseInvert(text);
    if (!read)
        error = Text(Msg::BadValue, {text, name});
    // value is written even for a bad word (as false), so the caller never reads an unset bool.
    value = read.value_or(0) != 0;
    return read.has_value();
}

bool ReadSize(const std::string& text, int& N, std::string& error)
{
    if (!NeedValue(text, "n", error))
        return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), N);
    // "256" passes. "300" parses fully but is not in kFftSizes, and "256 " leaves a byte unread;
    // both get BadSizeText.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !IsFftSize(N)) {
        error = BadSizeText(text);
        return false;
    }
    return true;
}

std::string BadSizeText(const std::string& value) { return BadFftSizeText(value); }

std::optional<SynthJob> BuildSynthJob(const SynthJobFields& f, std::string& error)
{
    SynthJob job;
    SynthRequest& r = job.request;
    // The checks run in field order, and the first failing reader has already written error, so
    // the message names the earliest bad field.
    if (!NeedValue(f.file1, "file1", error) || !ReadPosition(f.pos1, "pos1", r.nPos1, error) ||
        !NeedValue(f.file2, "file2", error) || !ReadPosition(f.pos2, "pos2", r.nPos2, error) ||
        !ReadSize(f.n, r.N, error) || !NeedValue(f.ampl, "ampl", error) || !NeedValue(f.phase, "phase", error))
        return std::nullopt;
    const auto ampl = ParseAmplSource(f.ampl);
    if (!ampl) {
        error = Text(Msg::BadAmplSource, {f.ampl});
        return std::nullopt;
    }
    const auto phase = ParsePhaseSource(f.phase);
    if (!phase) {
        error = Text(Msg::BadPhaseSource, {f.phase});
        return std::nullopt;
    }
    float k = 0.0f;
    // A k named but left empty is refused here, while a k not named at all falls through to the
    // default 0 below.
    if (f.bKGiven && f.k.empty()) {
        error = Text(Msg::BadValue, {f.k, "k"});
        return std::nullopt;
    }
    if (!f.k.empty()) {
        const auto parsed = ParseFactor(f.k);
        if (!parsed) {
            error = Text(Msg::BadFactor, {f.k});
            return std::nullopt;
        }
        k = *parsed;
    }
    // PhaseFactorRefusal also runs when k is the default 0. It gets the original text for its
    // message, and any non-empty answer refuses the job.
    if (const std::string refusal = PhaseFactorRefusal(k, r.N, f.k); !refusal.empty()) {
        error = refusal;
        return std::nullopt;
    }
    const auto invert = ParseInvert(f.invert);
    if (!invert) {
        error = Text(Msg::BadValue, {f.invert, "invert"});
        return std::nullopt;
    }
    if (!NeedValue(f.output, "output", error))
        return std::nullopt;
    // The request's paths, mix and output are assigned only here, after every check, so a refused
    // job never returns with a half-filled request.
    r.path1 = f.file1;
    r.path2 = f.file2;
    r.mix = MixSettings{*ampl, *phase, k, *invert};
    r.output = f.output;
    // The text of k is kept as typed, so the recipe repeats it rather than a reformatted float.
    job.kText = f.k;
    job.recipe = f.recipe;
    return job;
}
