/*
 * Reads and writes the text forms of a short-time request: window specs, lengths, hops and seeds.
 * StftRequestFromWords builds a request from command words. It checks them in a fixed order, and
 * the first failure leaves its message in error. StftRecipeToJson and StftRecipeFromJson write and
 * read the JSON record of a finished synthesis, and the reader names the first field that is
 * missing or malformed. A length in milliseconds becomes a sample count through the rate, or stays
 * 0 while the rate is not yet known.
 */
#include "core/stft_recipe.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "core/messages.h"
#include "core/value_checks.h"

using nlohmann::json;

namespace {

// The whole text as a decimal number; nothing otherwise.
std::optional<double> WholeNumber(std::string_view text)
{
    double value = 0.0;
    // std::from_chars ignores the locale and takes no leading whitespace or plus sign; the end
    // test demands the whole text, and isfinite refuses the "inf" and "nan" it would accept.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The whole text as a decimal integer of type T; nothing otherwise.
template <class T>
std::optional<T> WholeInteger(std::string_view text)
{
    T value = 0;
    // An overflowing text fails with result_out_of_range; a leading minus is accepted for signed
    // T, so WholeCount passes negative counts on to its callers.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<int> WholeCount(std::string_view text) { return WholeInteger<int>(text); }

// At least one character must come before "ms", so "ms" alone is treated as a sample count and
// refused there.
bool InMilliseconds(std::string_view text) { return text.size() > 2 && text.substr(text.size() - 2) == "ms"; }

// The milliseconds of a length text "32ms" as a number above 0; nothing otherwise.
std::optional<double> Milliseconds(std::string_view text)
{
    if (!InMilliseconds(text))
        return std::nullopt;
    const auto ms = WholeNumber(text.substr(0, text.size() - 2));
    // "0ms" and "-5ms" give nothing.
    return ms && *ms > 0.0 ? ms : std::nullopt;
}

} // namespace

std::optional<WindowSpec> ParseWindowSpec(std::string_view text)
{
    const size_t colon = text.find(':');
    // With no colon, find gives npos and the whole text is the shape name.
    const auto shape = ShapeFromName(text.substr(0, colon));
    if (!shape)
        return std::nullopt;
    WindowSpec window{*shape, 0.0};
    if (colon != std::string_view::npos) {
        const auto value = WholeNumber(text.substr(colon + 1));
        // A value given to a shape without a parameter is refused, not ignored.
        if (!value || !ShapeHasParameter(*shape))
            return std::nullopt;
        window.param = *value;
    }
    // A spec without a value is checked with param 0.0.
    if (!IsValidWindowParameter(window))
        return std::nullopt;
    return window;
}

std::string WindowSpecText(const WindowSpec& window)
{
    std::string text = ShapeName(window.shape);
    // A parameter of 0 or less is left out, and the bare name parses back with 0.0; to_chars
    // writes the shortest text that reads back to the same double.
    if (ShapeHasParameter(window.shape) && window.param > 0.0) {
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, window.param).ptr;
        text += ":" + std::string(buffer, end);
    }
    return text;
}

std::optional<int> ParseStftLength(std::string_view text, uint32_t rate)
{
    // Any text ending in "ms" is read only as milliseconds, so "abcms" is refused rather than
    // tried as a count.
    if (InMilliseconds(text)) {
        const auto ms = Milliseconds(text);
        return ms ? StftLengthOfMilliseconds(*ms, rate) : std::nullopt;
    }
    const auto samples = WholeCount(text);
    return samples && *samples >= 1 ? samples : std::nullopt;
}

std::optional<int> StftLengthOfMilliseconds(double ms, uint32_t rate)
{
    // The 1e9 bound keeps lround's result within int. Example: 32 ms at 48000 Hz gives 1536
    // samples; 0.01 ms at 8000 Hz gives 0.08, which rounds to 0 and is refused.
    if (!std::isfinite(ms) || ms <= 0.0 || ms * rate / 1000.0 > 1e9)
        return std::nullopt;
    const long samples = std::lround(ms * rate / 1000.0);
    return samples >= 1 ? std::optional<int>(static_cast<int>(samples)) : std::nullopt;
}

std::optional<int> ParseStftHop(std::string_view text, int L)
{
    // Only the fractions 1/2, 1/4 and 1/8 of L are known, each at least 1: with L 1024, "1/4"
    // gives 256; with L 6, "1/8" gives 0, raised to 1.
    for (const int d : {2, 4, 8})
        if (text == "1/" + std::to_string(d))
            return std::max(1, L / d);
    const auto samples = WholeCount(text);
    return samples && *samples >= 1 ? samples : std::nullopt;
}

std::optional<uint64_t> ParseStftSeed(std::string_view text)
{
    uint64_t value = 0;
    // Unsigned parsing takes digits only, so any sign is refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<StftRequest> StftRequestFromWords(const StftWords& w, bool bTwoSounds, uint32_t rate,
                                                std::string_view prefix, std::string& error)
{
    StftRequest r;
    const auto mode = StftModeFromName(w.mode);
    if (!mode) {
        error = Text(Msg::StftBadMode, {w.mode});
        return std::nullopt;
    }
    r.mode = *mode;
    // The mode's number of sounds must match whether two sounds were given.
    if (StftModeUsesTwoSounds(r.mode) != bTwoSounds) {
        error = Text(StftModeUsesTwoSounds(r.mode) ? Msg::StftTwoSounds : Msg::StftOneSound, {w.mode});
        return std::nullopt;
    }
    const auto window = ParseWindowSpec(w.window);
    if (!window) {
        error = Text(Msg::StftBadWindow, {w.window});
        return std::nullopt;
    }
    r.window = *window;
    // Without the rate a length in milliseconds has no number of samples yet (0).
    const bool bLengthLater = rate == 0 && InMilliseconds(w.length);
    // A well-formed millisecond length is kept as 0 until the rate is known; a malformed one is
    // still refused now.
    const auto L = bLengthLater ? (Milliseconds(w.length) ? std::optional<int>(0) : std::nullopt)
                                : ParseStftLength(w.length, rate);
    if (!L) {
        error = Text(Msg::StftBadLengthText, {w.length});
        return std::nullopt;
    }
    r.L = *L;
    // With the length unknown, the hop is parsed against an L of 1, which tests only its form, and
    // the hop-above-length test is skipped.
    const auto H = ParseStftHop(w.hop, bLengthLater ? 1 : r.L);
    if (!H || (!bLengthLater && *H > r.L)) {
        error = Text(Msg::StftBadHop, {bLengthLater ? w.length : std::to_string(r.L), w.hop});
        return std::nullopt;
    }
    r.H = *H;
    // Any int is taken here; the padding's range is left to CheckStftParameters below.
    const auto pad = WholeCount(w.pad);
    if (!pad) {
        error = Text(Msg::BadValue, {w.pad, std::string(prefix) + "pad"});
        return std::nullopt;
    }
    r.padFactor = *pad;
    const auto seed = WholeInteger<uint64_t>(w.seed);
    if (!seed) {
        error = Text(Msg::BadValue, {w.seed, std::string(prefix) + "seed"});
        return std::nullopt;
    }
    r.seed = *seed;
    // An empty SNR word leaves snrDb unset; a given one must parse whole and be computable.
    if (!w.snr.empty()) {
        double snr = 0.0;
        const auto [end, parseError] = std::from_chars(w.snr.data(), w.snr.data() + w.snr.size(), snr);
        if (parseError != std::errc() || end != w.snr.data() + w.snr.size() || !IsSnrComputable(snr)) {
            error = SnrRefusal(w.snr);
            return std::nullopt;
        }
        r.snrDb = snr;
    }
    const auto scale = StftScaleFromName(w.scale);
    if (!scale) {
        error = Text(Msg::StftBadScale, {w.scale});
        return std::nullopt;
    }
    r.scale = *scale;
    // Without the length in samples, the rest is checked with the least length and a hop of one
    // sample, which every window and padding allows.
    StftRequest checked = r;
    if (bLengthLater) {
        checked.L = 16;
        checked.H = 1;
    }
    const StftStatus parameters = CheckStftParameters(checked);
    if (parameters != StftStatus::Written) {
        error = StftStatusText(parameters, checked);
        return std::nullopt;
    }
    return r;
}

// contains comes first because operator[] on a const json requires the key to exist.
bool IsStftRecipe(const json& j) { return j.is_object() && j.contains("kind") && j["kind"] == "stft"; }

json StftRecipeToJson(const StftRecipe& r)
{
    json inputs = json::array();
    for (int i = 0; i < r.nInputs; ++i)
        inputs.push_back(RecipeFileToJson(r.inputs[i]));
    const StftRequest& q = r.request;
    // snr_db is written as null when no SNR was set, which the reader takes as unset.
    return json{{"program", "trevask-cli"},
                {"version", r.version},
                {"kind", "stft"},
                {"inputs", inputs},
                {"mode", StftModeName(q.mode)},
                {"window", {{"shape", ShapeName(q.window.shape)}, {"param", q.window.param}}},
                {"length", q.L},
                {"hop", q.H},
                {"pad", q.padFactor},
                {"transform", r.M},
                {"seed", q.seed},
                {"snr_db", q.snrDb ? json(*q.snrDb) : json(nullptr)},
                {"scale", StftScaleName(q.scale)},
                {"rate", r.nRate},
                {"clipped", r.nClipped},
                {"output", RecipeFileToJson(r.output)}};
}

std::optional<StftRecipe> StftRecipeFromJson(const json& j, std::string& error)
{
    StftRecipe r;
    StftRequest& q = r.request;
    // Each field in turn; the first that is missing or of the wrong kind is named.
    auto fail = [&](const char* name) {
        error = name;
        return std::optional<StftRecipe>();
    };
    try {
        if (!IsStftRecipe(j))
            return fail("kind");
        r.version = j.at("version").get<std::string>();
        const json& inputs = j.at("inputs");
        // One or two inputs; RecipeFileFromJson gets a prefix such as "inputs[1]." so its errors
        // name the nested field.
        if (!inputs.is_array() || inputs.empty() || inputs.size() > 2)
            return fail("inputs");
        r.nInputs = static_cast<int>(inputs.size());
        for (int i = 0; i < r.nInputs; ++i)
            if (!RecipeFileFromJson(inputs[static_cast<size_t>(i)], r.inputs[i], error,
                                    "inputs[" + std::to_string(i) + "]."))
                return std::nullopt;
        const auto mode = StftModeFromName(j.at("mode").get<std::string>());
        if (!mode || (StftModeUsesTwoSounds(*mode) ? 2 : 1) != r.nInputs)
            return fail("mode");
        q.mode = *mode;
        const auto shape = ShapeFromName(j.at("window").at("shape").get<std::string>());
        if (!shape)
            return fail("window.shape");
        // param must be present even for shapes without a parameter.
        q.window = WindowSpec{*shape, j.at("window").at("param").get<double>()};
        if (!IsValidWindowParameter(q.window))
            return fail("window.param");
        // Integers must be written as integers within their type's range; the first that is not
        // is named.
        const auto whole = [&](const char* name, auto& out) {
            // decltype(out) is a reference type, so the reference is stripped to get the integer
            // type to read.
            const auto value = WholeNumberOf<std::remove_reference_t<decltype(out)>>(j.at(name));
            if (value)
                out = *value;
            else
                error = name;
            return value.has_value();
        };
        // The || chain stops at the first field that fails, leaving its name in error.
        if (!whole("length", q.L) || !whole("hop", q.H) || !whole("pad", q.padFactor) || !whole("transform", r.M) ||
            !whole("seed", q.seed))
            return std::nullopt;
        if (!j.at("snr_db").is_null())
            q.snrDb = j.at("snr_db").get<double>();
        const auto scale = StftScaleFromName(j.at("scale").get<std::string>());
        if (!scale)
            return fail("scale");
        q.scale = *scale;
        if (!whole("rate", r.nRate) || !whole("clipped", r.nClipped))
            return std::nullopt;
        if (!RecipeFileFromJson(j.at("output"), r.output, error, "output."))
            return std::nullopt;
    } catch (const json::exception&) {
        // at() on a missing key and get() on the wrong kind throw json exceptions; when no name
        // was set before the throw, the error is "?".
        if (error.empty())
            error = "?";
        return std::nullopt;
    }
    // Paths are copied only once every field has been read; path2 only when there are two inputs.
    q.path1 = r.inputs[0].path;
    if (r.nInputs == 2)
        q.path2 = r.inputs[1].path;
    q.output = r.output.path;
    return r;
}
