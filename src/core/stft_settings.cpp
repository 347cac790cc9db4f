/*
 * Reads the settings of a short-time analysis from the words people type, checks them, and writes
 * them back as text for messages and files. Small whole-text readers refuse any partial or
 * trailing text. ParseWindowSpec, ParseStftLength and ParseStftHop each read one field.
 * StftSettingsFromWords calls them in field order and stops at the first failure, then runs
 * CheckStftSettings for the range rules. The fault and spec texts use the same number formatting,
 * so the values in messages match what was read.
 */
#include "core/stft_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/messages.h"

namespace {

// The whole text as a decimal number; nothing otherwise.
std::optional<double> WholeNumber(std::string_view text)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end must reach the text's end, so "12x" is refused. The isfinite test refuses "inf" and
    // "nan", which from_chars accepts.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The whole text as a decimal int; nothing otherwise.
std::optional<int> WholeCount(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value too large for int makes from_chars report an error, so it is refused rather than
    // wrapped. A leading '-' is accepted, so callers check the sign themselves.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Needs at least one character before "ms": "5ms" qualifies, but "ms" alone does not and then
// fails as a count.
bool InMilliseconds(std::string_view text) { return text.size() > 2 && text.substr(text.size() - 2) == "ms"; }

// The milliseconds of a length text "32ms" as a number above 0; nothing otherwise.
std::optional<double> Milliseconds(std::string_view text)
{
    if (!InMilliseconds(text))
        return std::nullopt;
    const auto ms = WholeNumber(text.substr(0, text.size() - 2));
    // Refuses "0ms" and "-5ms": only a length above zero counts.
    return ms && *ms > 0.0 ? ms : std::nullopt;
}

std::string NumberText(double value)
{
    char buffer[32];
    // to_chars gives the shortest text that reads back to the same double, so 8.6 prints as "8.6"
    // and 32.0 as "32". The 32-byte buffer holds any such text.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// "(0, 1000]", "[0, 700]": the range as an interval.
std::string RangeText(const WindowParameterRange& range)
{
    return (range.bLowOpen ? "(" : "[") + NumberText(range.low) + ", " + NumberText(range.high) + "]";
}

} // namespace

std::string StftMillisecondsText(double ms) { return NumberText(ms) + "ms"; }

StftSettingsFault CheckStftSettings(const StftSettings& s)
{
    // The order of the tests decides which fault is reported: L = 10 with H = 20 reports
    // BadLength, not BadHop.
    if (s.L < kStftLeastLength || s.L > kStftLargestLength)
        return StftSettingsFault::BadLength;
    if (s.H < 1 || s.H > s.L)
        return StftSettingsFault::BadHop;
    // A factor in the list can still fail when StftTransformLength returns 0 because the padded
    // transform would be too long.
    if (std::find(std::begin(kStftPadFactors), std::end(kStftPadFactors), s.padFactor) == std::end(kStftPadFactors) ||
        StftTransformLength(s.L, s.padFactor) == 0)
        return StftSettingsFault::BadPadding;
    if (!IsValidWindowParameter(s.window))
        return StftSettingsFault::BadParameter;
    return StftSettingsFault::None;
}

std::string StftSettingsFaultText(StftSettingsFault fault, const StftSettings& s)
{
    switch (fault) {
    case StftSettingsFault::BadLength: return Text(Msg::StftBadLength, {std::to_string(s.L)});
    case StftSettingsFault::BadHop: return Text(Msg::StftBadHop, {std::to_string(s.L), std::to_string(s.H)});
    case StftSettingsFault::BadPadding: return Text(Msg::StftBadPadding);
    case StftSettingsFault::BadParameter:
        return Text(Msg::StftBadWindowParameter,
                    {ShapeName(s.window.shape), RangeText(ParameterRange(s.window.shape)), NumberText(s.window.param)});
    case StftSettingsFault::None: break;
    }
    return {};
}

std::optional<WindowSpec> ParseWindowSpec(std::string_view text, std::string* error)
{
    const size_t colon = text.find(':');
    const auto shape = ShapeFromName(text.substr(0, colon));
    // With no colon, substr(0, npos) is the whole text. "kaiser:" has an empty value that
    // WholeNumber refuses. "hann:2" is refused because Hann takes no parameter.
    const auto value = colon == std::string_view::npos ? std::nullopt : WholeNumber(text.substr(colon + 1));
    if (!shape || (colon != std::string_view::npos && (!value || !ShapeHasParameter(*shape)))) {
        if (error)
            *error = Text(Msg::StftBadWindow, {text});
        return std::nullopt;
    }
    if (colon == std::string_view::npos)
        return DefaultWindowSpec(*shape);
    // A value the user gave is taken as it is, or refused: never replaced by a default.
    if (!ParameterRange(*shape).Holds(*value)) {
        if (error)
            *error = Text(Msg::StftBadWindowParameter,
                          {ShapeName(*shape), RangeText(ParameterRange(*shape)), NumberText(*value)});
        return std::nullopt;
    }
    return WindowSpec{*shape, *value};
}

std::string WindowSpecText(const WindowSpec& window)
{
    std::string text = ShapeName(window.shape);
    // Gaussian's 0 is its default sigma (L/8), written without a parameter.
    if (ShapeHasParameter(window.shape) && !(window.shape == WindowShape::Gaussian && window.param == 0.0))
        text += ":" + NumberText(window.param);
    return text;
}

std::string WindowShapeText(WindowShape shape)
{
    switch (shape) {
    case WindowShape::Rectangular: return Text(Msg::ShapeRectangularText);
    case WindowShape::Hann: return Text(Msg::ShapeHannText);
    case WindowShape::Hamming: return Text(Msg::ShapeHammingText);
    case WindowShape::Blackman: return Text(Msg::ShapeBlackmanText);
    case WindowShape::Gaussian: return Text(Msg::ShapeGaussianText);
    case WindowShape::Kaiser: return Text(Msg::ShapeKaiserText);
    case WindowShape::DolphChebyshev: return Text(Msg::ShapeDolphChebyshevText);
    }
    return {};
}

std::optional<int> StftLengthOfMilliseconds(double ms, uint32_t rate)
{
    // The 1e9 cap keeps the rounded result inside int before lround.
    if (!std::isfinite(ms) || ms <= 0.0 || ms * rate / 1000.0 > 1e9)
        return std::nullopt;
    // Rounds to the nearest sample: 32 ms at 44100 Hz is 1411.2, which gives 1411. 0.01 ms at 8000
    // Hz is 0.08, which rounds to 0 and is refused below.
    const long samples = std::lround(ms * rate / 1000.0);
    return samples >= 1 ? std::optional<int>(static_cast<int>(samples)) : std::nullopt;
}

std::optional<int> ParseStftLength(std::string_view text, uint32_t rate)
{
    if (InMilliseconds(text)) {
        const auto ms = Milliseconds(text);
        return ms ? StftLengthOfMilliseconds(*ms, rate) : std::nullopt;
    }
    const auto samples = WholeCount(text);
    return samples && *samples >= 1 ? samples : std::nullopt;
}

std::optional<int> ParseStftHop(std::string_view text, int L)
{
    // Fractions are tried before numbers, so "1/4" of 1536 gives 384. max keeps the hop at one
    // sample or more when L / d would be 0.
    for (const int d : kStftHopFractions)
        if (text == "1/" + std::to_string(d))
            return std::max(1, L / d);
    const auto samples = WholeCount(text);
    return samples && *samples >= 1 ? samples : std::nullopt;
}

std::string StftHopText(int H, int L)
{
    for (const int d : kStftHopFractions)
        if (H == std::max(1, L / d))
            return "1/" + std::to_string(d);
    return std::to_string(H);
}

std::optional<StftSettings> StftSettingsFromWords(const StftSettingsWords& w, uint32_t rate, std::string_view prefix,
                                                  std::string& error)
{
    StftSettings s;
    const auto window = ParseWindowSpec(w.window, &error);
    if (!window)
        return std::nullopt;
    s.window = *window;
    // Without the rate a length in milliseconds has no number of samples yet (0).
    const bool bLengthLater = rate == 0 && InMilliseconds(w.length);
    const auto L = bLengthLater ? (Milliseconds(w.length) ? std::optional<int>(0) : std::nullopt)
                                : ParseStftLength(w.length, rate);
    if (!L) {
        error = Text(Msg::StftBadLengthText, {w.length});
        return std::nullopt;
    }
    s.L = *L;
    // While the length is unknown, L = 1 stands in, so a fraction gives 1 and only the text is
    // checked. A hop in samples is not compared with the length here.
    const auto H = ParseStftHop(w.hop, bLengthLater ? 1 : s.L);
    if (!H || (!bLengthLater && *H > s.L)) {
        // While the length is unknown, the message quotes the length as typed instead of a sample
        // count.
        error = Text(Msg::StftBadHop, {bLengthLater ? w.length : std::to_string(s.L), w.hop});
        return std::nullopt;
    }
    s.H = *H;
    // Only the form is read here; whether the factor is 1, 2 or 4 is left to CheckStftSettings.
    const auto pad = WholeCount(w.pad);
    if (!pad) {
        error = Text(Msg::BadValue, {w.pad, std::string(prefix) + "pad"});
        return std::nullopt;
    }
    s.padFactor = *pad;
    // Without the length in samples, the rest is checked with the least length and a hop of one
    // sample, which every window and padding allows.
    StftSettings checked = s;
    if (bLengthLater) {
        checked.L = kStftLeastLength;
        checked.H = 1;
    }
    if (const StftSettingsFault fault = CheckStftSettings(checked); fault != StftSettingsFault::None) {
        error = StftSettingsFaultText(fault, checked);
        return std::nullopt;
    }
    return s;
}
