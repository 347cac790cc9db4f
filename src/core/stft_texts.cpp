// The names of the short-time synthesis's modes and scales, and the texts of its outcomes.
#include <cstdio>
#include <string>

#include "core/messages.h"
#include "core/stft_synthesis.h"
#include "core/value_checks.h"
#include "engine/stft.h"

namespace {

// Three significant digits: "2.83e-09", "0.0001".
std::string ShortNumber(double value)
{
    // 32 bytes hold any "%.3g" result, the longest being something like "-2.83e-308".
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3g", value);
    return buffer;
}

} // namespace

// Every enumerator has a case; "?" only comes back for a value cast from outside the enum.
const char* StftModeName(StftMode mode)
{
    switch (mode) {
    case StftMode::Swap: return "swap";
    case StftMode::MagnitudeZeroPhase: return "magnitude-zero-phase";
    case StftMode::MagnitudeRandomPhase: return "magnitude-random-phase";
    case StftMode::PhaseUnitMagnitude: return "phase-unit-magnitude";
    case StftMode::PhaseAverageMagnitude: return "phase-average-magnitude";
    case StftMode::Identity: return "identity";
    }
    return "?";
}

std::optional<StftMode> StftModeFromName(std::string_view name)
{
    // The match is exact and case-sensitive, so each name StftModeName gives reads back as its own
    // mode. An unknown name gives nullopt.
    for (const StftMode mode : kStftModes)
        if (name == StftModeName(mode))
            return mode;
    return std::nullopt;
}

const char* StftScaleName(StftScale scale)
{
    // Any value other than Peak and Rms is named "none".
    return scale == StftScale::Peak ? "peak" : scale == StftScale::Rms ? "rms" : "none";
}

std::optional<StftScale> StftScaleFromName(std::string_view name)
{
    for (const StftScale scale : {StftScale::Peak, StftScale::Rms, StftScale::None})
        if (name == StftScaleName(scale))
            return scale;
    return std::nullopt;
}

// Returns the message text for each mode, and an empty string for a value outside the enum.
std::string StftModeText(StftMode mode)
{
    switch (mode) {
    case StftMode::Swap: return Text(Msg::StftModeSwapText);
    case StftMode::MagnitudeZeroPhase: return Text(Msg::StftModeMagnitudeZeroPhaseText);
    case StftMode::MagnitudeRandomPhase: return Text(Msg::StftModeMagnitudeRandomPhaseText);
    case StftMode::PhaseUnitMagnitude: return Text(Msg::StftModePhaseUnitMagnitudeText);
    case StftMode::PhaseAverageMagnitude: return Text(Msg::StftModePhaseAverageMagnitudeText);
    case StftMode::Identity: return Text(Msg::StftModeIdentityText);
    }
    return {};
}

// outcome may be null. Only RatesDiffer reads it.
std::string StftStatusText(StftStatus status, const StftRequest& r, int64_t nSoundFrames, const StftOutcome* outcome)
{
    switch (status) {
    case StftStatus::BadLength: return StftSettingsFaultText(StftSettingsFault::BadLength, r);
    case StftStatus::BadHop: return StftSettingsFaultText(StftSettingsFault::BadHop, r);
    case StftStatus::BadPadding: return StftSettingsFaultText(StftSettingsFault::BadPadding, r);
    case StftStatus::BadParameter: return StftSettingsFaultText(StftSettingsFault::BadParameter, r);
    // The ratio goes in as std::to_string writes it, with six decimals: 3.5 becomes "3.500000".
    case StftStatus::BadSnr: return SnrRefusal(r.snrDb ? std::to_string(*r.snrDb) : "");
    // Runs on values in memory have no output path, so the first sound's path stands in the
    // message instead.
    case StftStatus::NotFinite: return ResultCheckText(ResultCheck::NotFinite, r.output.empty() ? r.path1 : r.output);
    case StftStatus::LostToZero: return ResultCheckText(ResultCheck::LostToZero, r.output.empty() ? r.path1 : r.output);
    case StftStatus::NoOverlap: {
        // The floor is worked out again from the cached window at this hop. L or H at zero or
        // below skips the call and gives 0.
        const double floor = r.L > 0 && r.H > 0 ? OverlapFloor(*SharedWindow(r.window, r.L), r.H) : 0.0;
        // The negated test also catches NaN. A zero or NaN floor means some samples get no window
        // energy. A positive floor is shown next to kLeastOverlapFloor, both to three digits.
        if (!(floor > 0.0))
            return Text(Msg::StftNoOverlap);
        return Text(Msg::StftWeakOverlap, {ShortNumber(floor), ShortNumber(kLeastOverlapFloor)});
    }
    case StftStatus::RatesDiffer:
        // The message naming both rates needs an outcome whose second rate is known. Without one,
        // the generic text is used.
        if (outcome && outcome->nRate2 > 0)
            return Text(Msg::StftRatesDiffer, {r.path1, std::to_string(outcome->nRate), r.path2,
                                               std::to_string(outcome->nRate2)});
        return Text(Msg::RatesDiffer);
    case StftStatus::EmptySound: return Text(Msg::StftEmptySound, {r.path1});
    case StftStatus::ShorterThanWindow:
        return Text(Msg::StftShorterThanWindow, {std::to_string(nSoundFrames), std::to_string(r.L)});
    case StftStatus::CannotCreate: return Text(Msg::CannotCreate);
    case StftStatus::CannotWrite: return Text(Msg::CannotWrite);
    case StftStatus::Cancelled: return Text(Msg::StftCancelled);
    // Gives an empty string, since the reader has already said why the sound did not open.
    case StftStatus::CannotOpen:
    case StftStatus::Written: break;
    }
    return {};
}
