/*
 * Turns a status without a value into a message in the given language: each status picks its Msg
 * text and fills its "{}" slots with the two lengths, the rate, or the frames left. Scored, and
 * any value outside the enumeration, leave the switch and give an empty string.
 */
#include "core/intelligibility_text.h"

#include "core/number_text.h"

std::string IntelligibilityStatusText(IntelligibilityStatus status, size_t referenceLength, size_t testLength,
                                      double rate, size_t nFrames, Language language)
{
    switch (status) {
    case IntelligibilityStatus::Scored:
        break;
    case IntelligibilityStatus::InputsOfDifferentLength:
        return Text(Msg::IntelligibilityLengths, language,
                    {std::to_string(referenceLength), std::to_string(testLength)});
    case IntelligibilityStatus::BadRate:
        return Text(Msg::IntelligibilityRate, language, {DoubleText(rate)});
    case IntelligibilityStatus::NonFiniteSample:
        // The signals are named by their parameter names, which stay the same in both languages.
        return Text(Msg::ArrayNotFinite, language, {"ref, test"});
    case IntelligibilityStatus::TooShort:
        return Text(Msg::IntelligibilityTooShort, language, {std::to_string(nFrames)});
    case IntelligibilityStatus::SilentReference:
        return Text(Msg::IntelligibilitySilent, language);
    }
    return {};
}
