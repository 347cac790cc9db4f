/*
 * Adds the score sub-command and runs it. RunScore checks the measure word, reads both sounds as
 * per-frame values, requires equal rates, and then calls either the combined measure or the single
 * one asked for. The result is printed as text or as JSON. Any status other than Scored is turned
 * into a message by StatusText, which takes the arguments and both sounds because its texts quote
 * lengths, the rate, the frame count or the reference path. The measure word is checked here and
 * not in the parser, so a bad word gives kExitUsage.
 */
#include "cli/score_command.h"

#include <cstdio>
#include <iostream>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "core/json_reading.h"
#include "cli/commands.h"
#include "cli/sound_values.h"
#include "cli/terminal_text.h"
#include "core/intelligibility.h"
#include "core/messages.h"

namespace {

void Error(const std::string& text) { WriteMessage(text); }

// The text of a status other than Scored.
std::string StatusText(IntelligibilityStatus status, const ScoreArgs& a, const SoundValues& reference,
                       const SoundValues& test, size_t nFrames)
{
    switch (status) {
    case IntelligibilityStatus::InputsOfDifferentLength:
        return Text(Msg::ScoreLengthsDiffer,
                    {std::to_string(reference.values.size()), std::to_string(test.values.size())});
    case IntelligibilityStatus::BadRate:
        // The reference's rate is enough here, because RunScore has already required both rates to
        // be equal.
        return Text(Msg::ScoreBadRate, {std::to_string(reference.nRate)});
    case IntelligibilityStatus::NonFiniteSample:
        return Text(Msg::ScoreNonFinite);
    case IntelligibilityStatus::TooShort:
        return Text(Msg::ScoreTooShort, {std::to_string(nFrames)});
    case IntelligibilityStatus::SilentReference:
        return Text(Msg::ScoreSilentReference, {a.reference});
    case IntelligibilityStatus::Scored:
        break;
    }
    return {};
}

// A measure's value as the text output shows it.
std::string ValueText(double value)
{
    // Six decimals, as in 0.912345. snprintf cuts a longer text at the buffer's end instead of
    // overrunning it.
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

} // namespace

// The options write into a, which must outlive the parsing of the command line. Both positional
// sounds are required.
CLI::App* AddScoreCommand(CLI::App& app, ScoreArgs& a)
{
    CLI::App* score = app.add_subcommand("score", Text(Msg::HelpScore));
    score->add_option("REFERENCE", a.reference, Text(Msg::HelpScoreReference))->required();
    score->add_option("TEST", a.test, Text(Msg::HelpScoreTest))->required();
    score->add_option("--measure", a.measure, Text(Msg::HelpScoreMeasure));
    score->add_flag("--json", a.bJson, Text(Msg::HelpJson));
    return score;
}

int RunScore(const ScoreArgs& a)
{
    // "both" sets both flags. Any other word leaves both false and is refused just below.
    const bool bStoi = a.measure == "stoi" || a.measure == "both";
    const bool bEstoi = a.measure == "estoi" || a.measure == "both";
    if (!bStoi && !bEstoi) {
        Error(Text(Msg::UsageError, {Text(Msg::ScoreBadMeasure, {a.measure})}));
        return kExitUsage;
    }
    SoundValues reference, test;
    std::string error;
    // The test sound is not read when the reference fails. error holds the reason of whichever
    // read failed.
    if (!ReadSoundValues(a.reference, reference, error) || !ReadSoundValues(a.test, test, error)) {
        Error(error);
        return kExitFailed;
    }
    // Compared here so that the measures receive a single rate, the reference's.
    if (reference.nRate != test.nRate) {
        Error(Text(Msg::ScoreRatesDiffer, {std::to_string(reference.nRate), std::to_string(test.nRate)}));
        return kExitFailed;
    }
    IntelligibilityScores scores;
    if (bStoi && bEstoi) {
        // One call computes both measures, which share most of their work.
        scores = StoiAndEstoi(reference.values, test.values, reference.nRate);
    } else {
        // The single result is copied into scores. The measure not asked for keeps its default and
        // is never printed.
        const IntelligibilityResult one = bStoi ? Stoi(reference.values, test.values, reference.nRate)
                                                : Estoi(reference.values, test.values, reference.nRate);
        scores.status = one.status;
        scores.nFrames = one.nFrames;
        (bStoi ? scores.stoi : scores.estoi) = one.value;
    }
    if (scores.status != IntelligibilityStatus::Scored) {
        Error(StatusText(scores.status, a, reference, test, scores.nFrames));
        return kExitFailed;
    }
    if (a.bJson) {
        nlohmann::json out = {{"reference", a.reference},
                              {"test", a.test},
                              {"rate", reference.nRate},
                              {"frames", scores.nFrames}};
        // Only the measures asked for get a key, so --measure stoi writes no "estoi".
        if (bStoi)
            out["stoi"] = scores.stoi;
        if (bEstoi)
            out["estoi"] = scores.estoi;
        std::cout << JsonText(out, 2) << "\n";
        return kExitOk;
    }
    if (bStoi)
        std::cout << "STOI " << ValueText(scores.stoi) << "\n";
    if (bEstoi)
        std::cout << "ESTOI " << ValueText(scores.estoi) << "\n";
    return kExitOk;
}
