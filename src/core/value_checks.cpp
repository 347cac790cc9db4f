/*
 * Implements the range rules: the SNR bounds test and its refusal, the worker count of a request,
 * peak tracking that keeps NaN, and the classification of a result. StftResultStatus applies
 * CheckResult to the peak as it will be written, scaled and rounded, and maps the outcome onto
 * StftStatus.
 */
#include "core/value_checks.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "core/messages.h"
#include "core/stft_synthesis.h"

// NaN fails isfinite, and infinities fail it before the bounds are compared.
bool IsSnrComputable(double snrDb) { return std::isfinite(snrDb) && snrDb >= kMinSnrDb && snrDb <= kMaxSnrDb; }

std::string SnrRefusal(const std::string& typed)
{
    // The bounds are cast to int, so the message names -300 and 300.
    return Text(Msg::StftBadSnr, {std::to_string(static_cast<int>(kMinSnrDb)), std::to_string(static_cast<int>(kMaxSnrDb)), typed});
}

std::optional<int> WorkerCount(long long requested)
{
    // hardware_concurrency may return 0; the clamp raises that to 1.
    if (requested == 0)
        return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxWorkers);
    if (requested < 1 || requested > kMaxWorkers)
        return std::nullopt;
    return static_cast<int>(requested);
}

double PeakWith(double peak, double value)
{
    // std::max returns its first argument when a comparison with NaN is false, so NaN is tested
    // explicitly.
    if (std::isnan(peak) || std::isnan(value))
        return std::nan("");
    return std::max(peak, std::fabs(value));
}

bool AnyHeard(const float* values, long long count)
{
    return std::any_of(values, values + count, [](float v) { return v != 0.0f; });
}

ResultCheck CheckResultValues(const float* values, long long count, bool bInputHeard)
{
    double peak = 0.0;
    for (long long i = 0; i < count; ++i)
        peak = PeakWith(peak, values[i]);
    // The lambda wraps the known flag so the template's lazy question form can be used.
    return CheckResult(peak, [bInputHeard] { return bInputHeard; });
}

StftStatus StftResultStatus(double peak, double gain, const std::function<bool()>& bSoundHeard)
{
    // The peak is checked as written: a peak of 0.3 at gain 1 rounds to 0 and counts as lost to
    // zero if the sound is heard.
    switch (CheckResult(std::nearbyint(peak * gain), bSoundHeard)) {
    case ResultCheck::NotFinite: return StftStatus::NotFinite;
    case ResultCheck::LostToZero: return StftStatus::LostToZero;
    case ResultCheck::Usable: break;
    }
    return StftStatus::Written;
}

std::string ResultCheckText(ResultCheck check, const std::string& what)
{
    switch (check) {
    case ResultCheck::NotFinite: return Text(Msg::ResultNotFinite, {what});
    case ResultCheck::LostToZero: return Text(Msg::ResultLostToZero, {what});
    case ResultCheck::Usable: break;
    }
    return {};
}
