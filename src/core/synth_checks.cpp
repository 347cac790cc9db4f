#include "core/synth_checks.h"

#include "core/messages.h"

SynthCheck CheckSynthSources(const CXWave* wave1, const CXWave* wave2, bool bMemory)
{
    if (!wave1 || !wave1->IsOpen() || !wave2 || !wave2->IsOpen())
        return SynthCheck::SourcesMissing;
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
