// A file of jobs for `trevask-cli batch`: CSV with a header row, or JSON.
//
// CSV: the first row names the columns, in any order: kind (synth, spectrum or stft; synth when the
// column is absent), file1, pos1, file2, pos2, n, ampl, phase, k, invert, output, format,
// absolute_phase, and the short-time synthesis's mode, window, length, hop, pad, seed, snr, scale.
// n must be a column unless kind is one, and no column may be named twice. The file is read as
// spreadsheets write it (cli/csv_records.h): a byte order mark, fields in "..." holding commas,
// line ends and "" for a quote. Empty rows and rows beginning with '#' are skipped. JSON: an array
// of objects with the same names (or {"jobs": [...]}), no key twice in one object; numbers may be
// given as numbers or strings. A k that is given must not be empty; invert is read in any case
// (TRUE, yes, 1).
//
// A synth job needs file1, file2, n, ampl, phase and output (pos1, pos2, k default to 0, invert to
// false); its recipe goes beside the output as <output without .wav or .flac>.recipe.json. A
// spectrum job needs file1, n and output (pos1 defaults to 0; format csv, json, npy or npz, by
// default from the output's extension in any case; absolute_phase read as invert is, false by
// default). An stft job needs file1 (and file2 for the swap) and output; the other values are the
// stft command's options without their dashes, with the same defaults and checks, and its recipe
// goes beside the output as for a synth job. Relative input paths are taken from the jobs file's
// folder, relative outputs from outDir. When outDir is given (--out-dir), an output that would
// leave it (an absolute path, or ".." above it) is refused. Outputs may lie in subfolders, which
// are made when the job runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/jobs.h"

// The jobs of the file at path, whose text (read by ReadUserText) is text: JSON when path ends in
// ".json", else CSV; relative inputs from the file's folder, outputs from outDir, else that folder.
// On a malformed file nothing, with a message in error that names the file and the line.
std::optional<std::vector<Job>> ReadJobsFileText(const std::string& text, const std::string& path,
                                                 const std::string& outDir, std::string& error);
// The jobs of text read from standard input (name in messages): JSON when its first character that
// is not blank (after a UTF-8 byte order mark) is '[' or '{', else CSV. Relative inputs are taken
// from the current folder, relative outputs from outDir, else the current folder.
std::optional<std::vector<Job>> ReadJobsText(const std::string& text, const std::string& name,
                                             const std::string& outDir, std::string& error);
// The same from text already read (name is used in messages); bConfined: every output must stay
// inside outDir.
std::optional<std::vector<Job>> ParseJobs(const std::string& text, bool bJson, const std::string& name,
                                          const std::string& inDir, const std::string& outDir,
                                          std::string& error, bool bConfined = false);
