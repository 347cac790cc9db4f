/*
 * Checks one fuzz input against the readers' rules: the first byte chooses whether the rest is
 * read as a plain jobs file, a JSON jobs file or a recipe. Each check returns an empty string when
 * the reader's outcome keeps its rules, else a short description of the broken rule.
 */
#include "jobs_harness.h"

#include <exception>

#include "cli/jobs_file.h"
#include "core/json_reading.h"
#include "core/recipe.h"
#include "core/stft_recipe.h"

namespace {

std::string CheckJobs(const std::string& text, bool bJson)
{
    std::string error;
    // A refusal passes only with a message; an acceptance must hold at least one job, each with a
    // line from 1 and a non-empty output.
    const auto jobs = ParseJobs(text, bJson, "jobs", "in", "out", error);
    if (!jobs)
        return error.empty() ? "a refused jobs file without a message" : "";
    if (jobs->empty())
        return "an accepted jobs file without jobs";
    for (const Job& job : *jobs) {
        if (job.nLine < 1)
            return "a job without its line";
        const bool bSynth = job.kind == Job::Kind::Synth;
        if ((bSynth ? job.synth.request.output : job.spectrum.output).empty())
            return "a job without an output";
    }
    return {};
}

std::string CheckRecipe(const std::string& text)
{
    JsonFault fault;
    const auto json = ParseUserJson(text, fault);
    if (!json)
        return fault.reason.empty() || fault.nLine < 1 ? "a refused recipe without a line and a reason" : "";
    std::string error;
    if (IsStftRecipe(*json)) {
        if (!StftRecipeFromJson(*json, error) && error.empty())
            return "a refused short-time recipe without the field";
    } else if (!RecipeFromJson(*json, error) && error.empty()) {
        return "a refused recipe without the field";
    }
    return {};
}

} // namespace

std::string CheckJobsInput(const uint8_t* data, size_t size)
{
    // An empty input has no selector byte and passes; a single byte gives the chosen check an
    // empty text.
    if (size == 0)
        return {};
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        // For example, a first byte of 4 gives 1, the JSON jobs reader; any exception escaping a
        // reader counts as a violation.
        switch (data[0] % 3) {
        case 0: return CheckJobs(text, false);
        case 1: return CheckJobs(text, true);
        default: return CheckRecipe(text);
        }
    } catch (const std::exception& e) {
        return std::string("an exception escaped: ") + e.what();
    }
}
