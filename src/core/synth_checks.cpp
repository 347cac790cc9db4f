/*
 * Implements the checks made before a synthesis and the texts of their outcomes. The phase-factor
 * test, its bound and its refusal all use one formula, so the message's bound and the decision
 * always agree. The source and sample-rate checks return SynthCheck codes, and SynthCheck and
 * SynthStatus codes become messages through Text.
 */
#include "core/synth_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/messages.h"
#include "core/number_text.h"

namespace {

constexpr double kPhaseTermLimit = 16777216.0; // 2^24
constexpr double kTwoPi = 6.283185307179586;

} // namespace

bool IsPhaseFactorUsable(float k, int N)
{
    // The max with 0 keeps the term at 0 when N is 2 or less; for N = 1024 the term is
    // 2*pi*|k|*511.
    const double term = kTwoPi * std::fabs(static_cast<double>(k)) * std::max(0.0, N / 2.0 - 1.0);
    // A NaN or infinite k fails the finiteness tests. The comparison is strict, so a term of
    // exactly 2^24 is refused.
    return std::isfinite(k) && std::isfinite(term) && term < kPhaseTermLimit;
}

double PhaseFactorBound(int N)
{
    const double last = N / 2.0 - 1.0;
    // For N = 1024: last = 511, so the bound is 16777216 / (2*pi*511), about 5225.4, printed to
    // one decimal.
    return last > 0.0 ? kPhaseTermLimit / (kTwoPi * last) : std::numeric_limits<double>::infinity();
}

std::string PhaseFactorRefusal(float k, int N, const std::string& typed)
{
    if (IsPhaseFactorUsable(k, N))
        return {};
    char bound[32];
    std::snprintf(bound, sizeof bound, "%.1f", PhaseFactorBound(N));
    // An empty typed text falls back to FactorText of k.
    return Text(Msg::PhaseFactorTooLarge, {typed.empty() ? FactorText(k) : typed, std::to_string(N), bound});
}

SynthCheck CheckSynthSources(const CXWave* wave1, const CXWave* wave2, bool bMemory)
{
    if (!wave1 || !wave1->IsOpen() || !wave2 || !wave2->IsOpen())
        return SynthCheck::SourcesMissing;
    // The open-file test comes first, so missing sources are reported even when the memory also
    // failed.
    return bMemory ? SynthCheck::Passed : SynthCheck::NoMemory;
}

SynthCheck CheckSampleRates(const CXWave& wave1, const CXWave& wave2)
{
    return wave2.GetSampleRate() == wave1.GetSampleRate() ? SynthCheck::Passed : SynthCheck::RatesDiffer;
}

std::string SynthCheckText(SynthCheck check)
{
    switch (check) {
    case SynthCheck::Passed: return {};
    case SynthCheck::SourcesMissing: return Text(Msg::SourcesMissing);
    case SynthCheck::NoMemory: return Text(Msg::NoMemory);
    case SynthCheck::RatesDiffer: return Text(Msg::RatesDiffer);
    }
    // Reached only for a value outside the enumerators.
    return {};
}

std::string SynthStatusText(SynthStatus status)
{
    switch (status) {
    case SynthStatus::Written: return {};
    case SynthStatus::CannotCreate: return Text(Msg::CannotCreate);
    case SynthStatus::CannotWrite: return Text(Msg::CannotWrite);
    }
    return {};
}
