/*
 * Turns the command-line words into a StftRequest, checking them in a fixed order: mode, whether a
 * second sound was given, window, length (read with the sound's rate), hop, seed, noise ratio and
 * scale, then CheckStftParameters for the range rules. At the first failure it writes one message
 * to error and returns nullopt; on success error is left as it was. padFactor is copied as given,
 * so only the final check judges it. Paths, output and nThreads keep their defaults.
 */
#include "core/stft_words.h"

#include <charconv>
#include <cmath>

#include "core/messages.h"
#include "core/stft_recipe.h"

namespace {

std::optional<uint64_t> WholeUnsigned(const std::string& text)
{
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no sign, so "-1" and "+1" are refused, as are "12x" (trailing characters),
    // empty text and values beyond 64 bits.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<StftRequest> StftRequestFromWords(const StftWords& a, uint32_t rate, std::string& error)
{
    StftRequest r;
    const auto mode = StftModeFromName(a.mode);
    if (!mode) {
        error = Text(Msg::StftBadMode, {a.mode});
        return std::nullopt;
    }
    r.mode = *mode;
    // Swap needs a second sound, and every other mode must not be given one.
    if (StftModeUsesTwoSounds(r.mode) != a.bSecondSound) {
        error = Text(StftModeUsesTwoSounds(r.mode) ? Msg::StftTwoSounds : Msg::StftOneSound, {a.mode});
        return std::nullopt;
    }
    const auto window = ParseWindowSpec(a.window);
    if (!window) {
        error = Text(Msg::StftBadWindow, {a.window});
        return std::nullopt;
    }
    r.window = *window;
    const auto L = ParseStftLength(a.length, rate);
    if (!L) {
        error = Text(Msg::StftBadLengthText, {a.length});
        return std::nullopt;
    }
    r.L = *L;
    const auto H = ParseStftHop(a.hop, r.L);
    // A hop longer than the window is refused here, before the final check.
    if (!H || *H > r.L) {
        error = Text(Msg::StftBadHop, {std::to_string(r.L), a.hop});
        return std::nullopt;
    }
    r.H = *H;
    r.padFactor = a.padFactor;
    const auto seed = WholeUnsigned(a.seed);
    if (!seed) {
        error = Text(Msg::BadValue, {a.seed, "--seed"});
        return std::nullopt;
    }
    r.seed = *seed;
    // An empty ratio leaves snrDb unset, so no noise is added.
    if (!a.snr.empty()) {
        double snr = 0.0;
        const auto [end, parseError] = std::from_chars(a.snr.data(), a.snr.data() + a.snr.size(), snr);
        // from_chars also accepts "inf" and "nan", which isfinite rejects. Whether a finite ratio
        // can be used is left to CheckStftParameters.
        if (parseError != std::errc() || end != a.snr.data() + a.snr.size() || !std::isfinite(snr)) {
            error = Text(Msg::StftBadSnr, {a.snr});
            return std::nullopt;
        }
        r.snrDb = snr;
    }
    const auto scale = StftScaleFromName(a.scale);
    if (!scale) {
        error = Text(Msg::StftBadScale, {a.scale});
        return std::nullopt;
    }
    r.scale = *scale;
    // This catches ranges the parsing above does not, such as the pad factor and the window's
    // parameter.
    const StftStatus parameters = CheckStftParameters(r);
    if (parameters != StftStatus::Written) {
        error = StftStatusText(parameters, r);
        return std::nullopt;
    }
    return r;
}
