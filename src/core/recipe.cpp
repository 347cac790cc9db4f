/*
 * Turns a Recipe into JSON and reads one back, checking each field as it goes. Whole numbers pass
 * through WholeNumberOf, which accepts only JSON integers within the target type's range. Field
 * wraps every read, so a missing or mistyped field ends the parse with its dotted name in error.
 * RecipeFromJson reads the version, both inputs with their positions, the mixing fields and k. It
 * then checks k's bit string, the transform size and the agreement of k's text with its bits,
 * reads the output last, and only then copies paths, positions and mixing into the request.
 */
#include "core/recipe.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "core/fft_sizes.h"
#include "core/number_text.h"

using nlohmann::json;

const char* ProgramVersion() { return TREVASK_VERSION; }

template <typename T>
std::optional<T> WholeNumberOf(const json& value)
{
    // Unsigned is tested first because the library reports a non-negative integer as unsigned, and
    // is_number_integer is true for both kinds. So -1 reaches the signed branch and 4096 stays
    // here, while 4096.0 and 2000.5 are floats and give nothing.
    if (value.is_number_unsigned()) {
        const uint64_t v = value.get<uint64_t>();
        if (v <= static_cast<uint64_t>(std::numeric_limits<T>::max()))
            return static_cast<T>(v);
    } else if (value.is_number_integer()) {
        const int64_t v = value.get<int64_t>();
        // For a signed T both bounds are compared in int64_t. For an unsigned T a negative value
        // is refused before the cast to uint64_t, so -1 read as uint32_t gives nothing rather than
        // 4294967295.
        if (std::is_signed_v<T> ? v >= static_cast<int64_t>(std::numeric_limits<T>::min()) &&
                                      v <= static_cast<int64_t>(std::numeric_limits<T>::max())
                                : v >= 0 && static_cast<uint64_t>(v) <= static_cast<uint64_t>(std::numeric_limits<T>::max()))
            return static_cast<T>(v);
    }
    return std::nullopt;
}
// The template is defined only in this file, so these four types are the only ones other files can
// link against.
template std::optional<int32_t> WholeNumberOf<int32_t>(const json&);
template std::optional<uint32_t> WholeNumberOf<uint32_t>(const json&);
template std::optional<int64_t> WholeNumberOf<int64_t>(const json&);
template std::optional<uint64_t> WholeNumberOf<uint64_t>(const json&);

json RecipeFileToJson(const RecipeFile& file)
{
    return json{{"path", file.path}, {"size", file.nSize}, {"sha256", file.sha256}};
}

namespace {

bool IsDigest(const std::string& text)
{
    // Exactly 64 lowercase hexadecimal digits, the form Hex in sha256.cpp writes; an uppercase
    // digest is refused.
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Reads field name of object into out; false (with error naming it) when missing or of another type.
template <typename T>
bool Field(const json& object, const char* name, T& out, std::string& error, const std::string& where)
{
    const auto it = object.find(name);
    try {
        // A missing field and an out-of-range integer are turned into exceptions so that one
        // handler sets the error. A get of the wrong JSON type throws the library's exception,
        // which derives from std::exception.
        if (it == object.end())
            throw std::out_of_range(name);
        // bool is kept out of the integer branch, so invert must be a JSON true or false, not 0 or
        // 1.
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
            const auto whole = WholeNumberOf<T>(*it);
            if (!whole)
                throw std::out_of_range(name);
            out = *whole;
        } else {
            out = it->get<T>();
        }
        return true;
    } catch (const std::exception&) {
        // For example, where "inputs[1]." and name "sha256" give "inputs[1].sha256".
        error = where + name;
        return false;
    }
}

} // namespace

bool RecipeFileFromJson(const json& object, RecipeFile& file, std::string& error, const std::string& where)
{
    if (!object.is_object()) {
        // where ends in a dot, which is dropped here, so a non-object input reports "inputs[0]"
        // and a non-object output reports "output".
        error = where.substr(0, where.size() - 1);
        return false;
    }
    if (!Field(object, "path", file.path, error, where) || !Field(object, "size", file.nSize, error, where) ||
        !Field(object, "sha256", file.sha256, error, where))
        return false;
    if (!IsDigest(file.sha256)) {
        error = where + "sha256";
        return false;
    }
    return true;
}

json RecipeToJson(const Recipe& r)
{
    // "0x", eight hexadecimal digits and the terminator take 11 bytes; this is exactly the form
    // RecipeFromJson accepts back.
    char bits[16];
    std::snprintf(bits, sizeof bits, "0x%08x", FloatBits(r.request.mix.fPhaseFactor));
    json inputs = json::array();
    for (int i = 0; i < 2; ++i) {
        json in = RecipeFileToJson(r.inputs[i]);
        in["position"] = i == 0 ? r.request.nPos1 : r.request.nPos2;
        inputs.push_back(in);
    }
    return json{{"program", "trevask-cli"},
                {"version", r.version},
                {"inputs", inputs},
                {"n", r.request.N},
                {"amplitude", AmplSourceWord(r.request.mix.nAmplSource)},
                {"phase", PhaseSourceWord(r.request.mix.nPhaseSource)},
                {"k", {{"text", r.kText}, {"bits", bits}}},
                {"invert", r.request.mix.bInvertPhase != 0},
                {"rate", r.nRate},
                {"output", RecipeFileToJson(r.output)},
                {"command", SynthCommandLine(r.request)}};
}

std::optional<Recipe> RecipeFromJson(const json& j, std::string& error)
{
    // Fields are read straight into r, but r is returned only when every check passes. "program"
    // and "command" are not read.
    Recipe r;
    if (!j.is_object()) {
        error = "(root)";
        return std::nullopt;
    }
    if (!Field(j, "version", r.version, error, ""))
        return std::nullopt;
    const auto inputs = j.find("inputs");
    if (inputs == j.end() || !inputs->is_array() || inputs->size() != 2) {
        error = "inputs";
        return std::nullopt;
    }
    // Positions are held here until the end. Field accepts any int32_t, so a negative position has
    // to be refused below.
    int32_t positions[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const std::string where = "inputs[" + std::to_string(i) + "].";
        if (!RecipeFileFromJson((*inputs)[i], r.inputs[i], error, where) ||
            !Field((*inputs)[i], "position", positions[i], error, where))
            return std::nullopt;
        if (positions[i] < 0) {
            error = where + "position";
            return std::nullopt;
        }
    }
    std::string ampl, phase, bits;
    bool invert = false;
    if (!Field(j, "n", r.request.N, error, "") || !Field(j, "amplitude", ampl, error, "") ||
        !Field(j, "phase", phase, error, "") || !Field(j, "invert", invert, error, "") ||
        !Field(j, "rate", r.nRate, error, ""))
        return std::nullopt;
    const auto ka = ParseAmplSource(ampl), kp = ParsePhaseSource(phase);
    if (!ka || !kp) {
        error = ka ? "phase" : "amplitude";
        return std::nullopt;
    }
    const auto k = j.find("k");
    if (k == j.end() || !k->is_object() || !Field(*k, "text", r.kText, error, "k.") ||
        !Field(*k, "bits", bits, error, "k."))
        return std::nullopt;
    uint32_t nBits = 0;
    // from_chars takes no "0x" prefix, so parsing starts after it. ptr must reach the end, so no
    // trailing character is allowed, and eight hexadecimal digits always fit in uint32_t.
    if (bits.size() != 10 || bits.compare(0, 2, "0x") != 0 ||
        std::from_chars(bits.data() + 2, bits.data() + bits.size(), nBits, 16).ptr != bits.data() + bits.size()) {
        error = "k.bits";
        return std::nullopt;
    }
    if (!IsFftSize(r.request.N)) {
        error = "n";
        return std::nullopt;
    }
    // The text as typed must be the factor the bits hold: an edited text would be shown for a
    // file made with another k.
    if (const auto typed = ParseFactor(r.kText); !typed || FloatBits(*typed) != nBits) {
        error = "k.text";
        return std::nullopt;
    }
    const auto out = j.find("output");
    if (out == j.end() || !RecipeFileFromJson(*out, r.output, error, "output."))
        return std::nullopt;

    // The request's paths are copied from the recipe's files, so the two cannot name different
    // files.
    r.request.path1 = r.inputs[0].path;
    r.request.path2 = r.inputs[1].path;
    r.request.nPos1 = positions[0];
    r.request.nPos2 = positions[1];
    // k is taken from its bits, not its text. invert becomes 1 or 0, matching the bInvertPhase !=
    // 0 test in RecipeToJson.
    r.request.mix = MixSettings{*ka, *kp, FloatFromBits(nBits), invert ? 1 : 0};
    r.request.output = r.output.path;
    return r;
}
