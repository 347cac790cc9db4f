#include "core/stft_recipe.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "core/messages.h"
#include "core/value_checks.h"

using nlohmann::json;

namespace {

// The whole text as a decimal integer of type T; nothing otherwise.
template <class T>
std::optional<T> WholeInteger(std::string_view text)
{
    T value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<uint64_t> ParseStftSeed(std::string_view text) { return WholeInteger<uint64_t>(text); }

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
    if (StftModeUsesTwoSounds(r.mode) != bTwoSounds) {
        error = Text(StftModeUsesTwoSounds(r.mode) ? Msg::StftTwoSounds : Msg::StftOneSound, {w.mode});
        return std::nullopt;
    }
    const auto settings = StftSettingsFromWords(StftSettingsWords{w.window, w.length, w.hop, w.pad}, rate, prefix, error);
    if (!settings)
        return std::nullopt;
    static_cast<StftSettings&>(r) = *settings;
    const auto seed = ParseStftSeed(w.seed);
    if (!seed) {
        error = Text(Msg::BadValue, {w.seed, std::string(prefix) + "seed"});
        return std::nullopt;
    }
    r.seed = *seed;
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
    // Without the length in samples (L 0: milliseconds before the rate is known) the overlap
    // waits for it; every other value has been checked with the settings.
    if (r.L > 0) {
        const StftStatus parameters = CheckStftParameters(r);
        if (parameters != StftStatus::Written) {
            error = StftStatusText(parameters, r);
            return std::nullopt;
        }
    }
    return r;
}

bool IsStftRecipe(const json& j) { return j.is_object() && j.contains("kind") && j["kind"] == "stft"; }

json StftRecipeToJson(const StftRecipe& r)
{
    json inputs = json::array();
    for (int i = 0; i < r.nInputs; ++i)
        inputs.push_back(RecipeFileToJson(r.inputs[i]));
    const StftRequest& q = r.request;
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
        q.window = WindowSpec{*shape, j.at("window").at("param").get<double>()};
        // Recipes written before a given parameter was always recorded hold 0 for the
        // Dolph-Chebyshev window's default; 0 dB is no attenuation, so it can only mean that.
        // Version 1.0.0 also wrote 0 for the Kaiser window's default beta (and read a given 0 as
        // that default), so its 0 is 8.6; from 1.1.0 on a Kaiser 0 is the rectangular window.
        if (q.window.param == 0.0 &&
            (q.window.shape == WindowShape::DolphChebyshev ||
             (q.window.shape == WindowShape::Kaiser && r.version == "1.0.0")))
            q.window.param = DefaultWindowParameter(q.window.shape);
        if (!IsValidWindowParameter(q.window))
            return fail("window.param");
        // Integers must be written as integers within their type's range; the first that is not
        // is named.
        const auto whole = [&](const char* name, auto& out) {
            const auto value = WholeNumberOf<std::remove_reference_t<decltype(out)>>(j.at(name));
            if (value)
                out = *value;
            else
                error = name;
            return value.has_value();
        };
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
        if (error.empty())
            error = "?";
        return std::nullopt;
    }
    q.path1 = r.inputs[0].path;
    if (r.nInputs == 2)
        q.path2 = r.inputs[1].path;
    q.output = r.output.path;
    return r;
}
