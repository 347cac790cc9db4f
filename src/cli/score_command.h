// trevask-cli score: how intelligible a processed or degraded sound is, predicted by STOI and ESTOI
// against its clean reference (core/intelligibility.h).
//
//   trevask-cli score REFERENCE TEST [--measure stoi|estoi|both] [--json]
//
// Both measures by default (they share most of their work). The text output is one line per
// measure, "STOI 0.912345"; --json writes {"reference", "test", "rate", "frames", "stoi", "estoi"}
// (a measure not asked for is left out). A sound that does not open, sounds of different rates or
// lengths, a reference that is all silence, and sounds too short for one 384 ms run once silence is
// removed are failures (status 1) with a text on standard error and nothing on standard output; a
// measure that is not stoi, estoi or both is a usage error (status 2).
#pragma once

#include <string>

namespace CLI {
class App;
}

struct ScoreArgs {
    std::string reference, test;
    std::string measure = "both";
    bool bJson = false;
};

// Adds the "score" sub-command with its options, bound to args.
CLI::App* AddScoreCommand(CLI::App& app, ScoreArgs& args);

// Runs it; the exit status.
int RunScore(const ScoreArgs& args);
