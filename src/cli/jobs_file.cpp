/*
 * Reads a batch of jobs from CSV or JSON text into Job values. ReadJobsText and ReadJobsFileText
 * pick the format and the folders, and ParseJobs makes one JobBuilder for the whole batch.
 * ParseCsv or ParseJson then turn each row or object into a map from column name to text, which
 * JobBuilder::Build checks and resolves into a job. The builder's claimed map lives across all
 * rows, so two rows that would write one file are refused. The first faulty row ends the parse,
 * with its line number in the message.
 */
#include "cli/jobs_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/option_checks.h"
#include "cli/csv_records.h"
#include "cli/files.h"
#include "cli/standard_streams.h"
#include "cli/synth_job.h"
#include "core/json_reading.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/spectrum_table.h"
#include "core/synthesis.h"
#include "sound/flac_encoding.h"

namespace {

using Fields = std::map<std::string, std::string>;

// The only column names (CSV) and keys (JSON) accepted; both parsers refuse any other.
const std::set<std::string> kColumns = {"kind",  "file1", "pos1", "file2", "pos2",  "n",      "ampl",
                                        "phase", "k",     "invert", "output", "format", "mode",  "window",
                                        "length", "hop",  "pad",   "seed",   "snr",    "scale", "absolute_phase"};

// Names are compared as file names' extensions are: in any case.
bool EndsWith(const std::string& text, const std::string& tail) { return HasExtension(text, tail); }

// The recipe that goes beside a synthesised file (out.wav, out.flac: out.recipe.json).
std::string RecipePathFor(const std::string& output)
{
    // "a/out.wav" gives "a/out.recipe.json"; a name with another ending keeps it, so "out.ogg"
    // gives "out.ogg.recipe.json".
    const std::string stem = EndsWith(output, ".wav")  ? output.substr(0, output.size() - 4)
                             : IsFlacName(output)      ? output.substr(0, output.size() - 5)
                                                       : output;
    return stem + ".recipe.json";
}

class JobBuilder {
public:
    JobBuilder(std::string inDir, std::string outDir, bool bConfined)
        : inDir(std::move(inDir)), outDir(std::move(outDir)), bConfined(bConfined)
    {
    }

    // The job of one row, or a message (without the line) in error.
    std::optional<Job> Build(const Fields& f, int nLine, std::string& error)
    {
        Job job;
        job.nLine = nLine;
        // A missing or empty kind means a synthesis.
        const std::string kind = Get(f, "kind").empty() ? "synth" : Get(f, "kind");
        if (kind != "synth" && kind != "spectrum" && kind != "stft") {
            error = Text(Msg::JobsBadKind, {kind});
            return std::nullopt;
        }
        // A job's output is a file: "-" would be a file of that name, and its result line
        // ("DIGEST  -") would read as standard input to sha256sum -c.
        if (IsStandardStream(Get(f, "output"))) {
            error = Text(Msg::JobsStandardOutput);
            return std::nullopt;
        }
        // Confinement applies only when the caller gave an output folder explicitly.
        if (const std::string named = Get(f, "output"); bConfined && LeavesFolder(named)) {
            error = Text(Msg::OutputLeavesOutDir, {named, outDir});
            return std::nullopt;
        }
        const std::string output = ResolveFrom(outDir, Get(f, "output"));
        if (kind == "spectrum") {
            job.kind = Job::Kind::Spectrum;
            int N = 0;
            int32_t pos1 = 0;
            // The checks run in order and stop at the first failure, whose text is left in error.
            if (!NeedValue(Get(f, "file1"), "file1", error) || !ReadPosition(Get(f, "pos1"), "pos1", pos1, error) ||
                !ReadSize(Get(f, "n"), N, error) || !NeedValue(output, "output", error))
                return std::nullopt;
            const std::string format = Get(f, "format");
            // A format word that is given wins; without one, the format follows the output's name.
            const auto named = SpectrumTableFormatOfWord(format);
            if (!format.empty() && !named) {
                error = Text(Msg::BadValue, {format, "format"});
                return std::nullopt;
            }
            bool bAbsolutePhase = false;
            if (!ReadSwitch(Get(f, "absolute_phase"), "absolute_phase", bAbsolutePhase, error))
                return std::nullopt;
            job.spectrum = SpectrumJob{ResolveFrom(inDir, Get(f, "file1")), pos1, N,
                                       named ? *named : SpectrumTableFormatOfPath(output), output, bAbsolutePhase};
            // The output and, for CSV, its sidecar are both claimed, so another row cannot write
            // either one.
            if (!Claim(output, nLine, error) ||
                (HasSpectrumSidecar(job.spectrum.format) && !Claim(SpectrumSidecarPath(output), nLine, error)))
                return std::nullopt;
            return job;
        }

        if (kind == "stft")
            return BuildStft(f, output, std::move(job), error);

        // A synthesis always gets a recipe beside its output, unless no output is named.
        SynthJobFields fields{ResolveFrom(inDir, Get(f, "file1")), Get(f, "pos1"), ResolveFrom(inDir, Get(f, "file2")),
                              Get(f, "pos2"), Get(f, "n"), Get(f, "ampl"), Get(f, "phase"), Get(f, "k"),
                              Get(f, "invert"), output, output.empty() ? std::string() : RecipePathFor(output)};
        // Presence is what counts here, so an empty k column in CSV still counts as given, while a
        // JSON null leaves the key out and counts as absent.
        fields.bKGiven = f.count("k") != 0;
        auto synth = BuildSynthJob(fields, error);
        if (!synth)
            return std::nullopt;
        // This comes after BuildSynthJob, so a row with bad fields reports those first.
        if (EndsWith(output, ".json")) {
            error = Text(Msg::JobsOutputIsRecipe, {output});
            return std::nullopt;
        }
        job.kind = Job::Kind::Synth;
        job.synth = std::move(*synth);
        if (!Claim(output, nLine, error) || !Claim(job.synth.recipe, nLine, error))
            return std::nullopt;
        return job;
    }

private:
    // A short-time synthesis: its words checked as the stft command checks them (lengths in
    // milliseconds wait for the sound's rate); its recipe beside the output.
    std::optional<Job> BuildStft(const Fields& f, const std::string& output, Job job, std::string& error)
    {
        job.kind = Job::Kind::Stft;
        StftJob& stft = job.stft;
        // Each column maps to a StftWords member, and only non-empty values overwrite it, so
        // absent columns keep the words' defaults.
        const std::pair<const char*, std::string StftWords::*> given[] = {
            {"mode", &StftWords::mode}, {"window", &StftWords::window}, {"length", &StftWords::length},
            {"hop", &StftWords::hop},   {"pad", &StftWords::pad},       {"seed", &StftWords::seed},
            {"snr", &StftWords::snr},   {"scale", &StftWords::scale}};
        for (const auto& [name, word] : given)
            if (const std::string value = Get(f, name); !value.empty())
                stft.words.*word = value;
        const std::string file2 = Get(f, "file2");
        // The words are checked with a rate of 0, since no sound is open yet; the request is
        // thrown away, and only its error matters here.
        if (!NeedValue(Get(f, "file1"), "file1", error) ||
            !StftRequestFromWords(stft.words, !file2.empty(), 0, "", error) || !NeedValue(output, "output", error))
            return std::nullopt;
        if (EndsWith(output, ".json")) {
            error = Text(Msg::JobsOutputIsRecipe, {output});
            return std::nullopt;
        }
        stft.path1 = ResolveFrom(inDir, Get(f, "file1"));
        stft.path2 = file2.empty() ? std::string() : ResolveFrom(inDir, file2);
        stft.output = output;
        stft.recipe = RecipePathFor(output);
        if (!Claim(output, job.nLine, error) || !Claim(stft.recipe, job.nLine, error))
            return std::nullopt;
        return job;
    }

    static std::string Get(const Fields& f, const char* name)
    {
        const auto it = f.find(name);
        return it == f.end() ? std::string() : it->second;
    }
    // Two jobs of one batch never write the same file, however its path is written.
    bool Claim(const std::string& path, int nLine, std::string& error)
    {
        // Keyed by ResolvedPath, so "out.wav" and "./out.wav" claim one file. The message names
        // the line that claimed it first and the path as this row writes it.
        const auto [it, fresh] = claimed.emplace(ResolvedPath(path), nLine);
        if (!fresh)
            error = Text(Msg::JobsDuplicateOutput, {std::to_string(it->second), path});
        return fresh;
    }

    // An output named absolute, or with ".." that climbs out of the folder it is taken from.
    static bool LeavesFolder(const std::string& path)
    {
        // "a/../x" normalises to "x" and stays; "a/../../x" becomes "../x" and leaves; "/tmp/x" is
        // absolute and leaves.
        const std::filesystem::path normal = std::filesystem::path(path).lexically_normal();
        return normal.is_absolute() || (!normal.empty() && *normal.begin() == "..");
    }

    std::string inDir, outDir;
    bool bConfined; // every output must stay inside outDir
    std::map<std::string, int> claimed;
};

std::string LineError(const std::string& name, int nLine, const std::string& what)
{
    return Text(Msg::JobsLine, {name, std::to_string(nLine), what});
}

std::optional<std::vector<Job>> ParseCsv(const std::string& text, const std::string& name,
                                         JobBuilder& builder, std::string& error)
{
    CsvFault fault;
    // A syntax fault in the CSV itself is reported at the line the reader gives, before any row is
    // looked at.
    const auto records = ReadCsvRecords(text, fault);
    if (!records) {
        error = LineError(name, fault.nLine, fault.reason);
        return std::nullopt;
    }
    std::vector<std::string> header;
    std::vector<Job> jobs;
    for (const CsvRecord& record : *records) {
        const int nLine = record.nLine;
        const std::vector<std::string>& fields = record.fields;
        std::string what;
        // The first record is the header; its names must be known and distinct.
        if (header.empty()) {
            std::set<std::string> seen;
            for (const std::string& column : fields) {
                if (!kColumns.count(column)) {
                    error = LineError(name, nLine, Text(Msg::JobsUnknownColumn, {column}));
                    return std::nullopt;
                }
                if (!seen.insert(column).second) {
                    error = LineError(name, nLine, Text(Msg::JobsDuplicateColumn, {column}));
                    return std::nullopt;
                }
            }
            header = fields;
            // Without a kind column every row is a synthesis, which needs n; rows that name their
            // kind are checked one by one.
            const bool bKinds = std::find(header.begin(), header.end(), "kind") != header.end();
            // file1 and output are always required. n is required only when there is no kind
            // column, because a named kind's rows are then checked one by one in Build.
            for (const char* column : {"file1", "n", "output"}) {
                if ((!bKinds || std::string(column) != "n") &&
                    std::find(header.begin(), header.end(), column) == header.end()) {
                    error = LineError(name, nLine, Text(Msg::JobsMissingColumn, {column}));
                    return std::nullopt;
                }
            }
            continue;
        }
        // Every row must have exactly as many fields as the header.
        if (fields.size() != header.size()) {
            error = LineError(name, nLine, Text(Msg::JobsColumnCount, {std::to_string(fields.size()),
                                                                      std::to_string(header.size())}));
            return std::nullopt;
        }
        Fields f;
        for (size_t i = 0; i < header.size(); ++i)
            f[header[i]] = fields[i];
        // The row's text goes to the builder as is; the builder adds nothing to what, so LineError
        // adds the line.
        auto job = builder.Build(f, nLine, what);
        if (!job) {
            error = LineError(name, nLine, what);
            return std::nullopt;
        }
        jobs.push_back(std::move(*job));
    }
    return jobs;
}

std::optional<std::vector<Job>> ParseJson(const std::string& text, const std::string& name,
                                          JobBuilder& builder, std::string& error)
{
    JsonFault fault;
    JsonObjectLines objectLines;
    const auto parsed = ParseUserJson(text, fault, &objectLines);
    if (!parsed) {
        error = LineError(name, fault.nLine, fault.reason);
        return std::nullopt;
    }
    const nlohmann::json& root = *parsed;
    // Three shapes are accepted: an object holding "jobs", a top-level array, or a single job
    // object.
    const bool wrapped = root.is_object() && root.contains("jobs");
    // A single object that is not the wrapper is one job.
    const bool single = root.is_object() && !wrapped;
    const nlohmann::json list = single ? nlohmann::json::array({root}) : wrapped ? root["jobs"] : root;
    if (!list.is_array()) {
        error = LineError(name, 1, Text(Msg::JobsNoJobs));
        return std::nullopt;
    }
    // The job objects' start lines are taken from the depth they sit at: 0 for a lone object, 1 in
    // a top-level array, 2 in the wrapper's array. A missing line falls back to 1.
    const size_t jobsDepth = single ? 0 : wrapped ? 2 : 1;
    const std::vector<int> lines = jobsDepth < objectLines.size() ? objectLines[jobsDepth] : std::vector<int>();
    std::vector<Job> jobs;
    for (size_t i = 0; i < list.size(); ++i) {
        const int nLine = i < lines.size() ? lines[i] : 1;
        const nlohmann::json& item = list[i];
        std::string what;
        if (!item.is_object()) {
            error = LineError(name, nLine, Text(Msg::BadValue, {JsonText(item), "job"}));
            return std::nullopt;
        }
        Fields f;
        for (const auto& [key, value] : item.items()) {
            if (!kColumns.count(key)) {
                error = LineError(name, nLine, Text(Msg::JobsUnknownColumn, {key}));
                return std::nullopt;
            }
            // Every value becomes text as the CSV would give it: booleans become "true" or
            // "false"; unsigned numbers are read before signed ones, so 18446744073709551615 stays
            // as written; other numbers go through JsonText; null is skipped as if absent; arrays
            // and objects are refused.
            if (value.is_string())
                f[key] = value.get<std::string>();
            else if (value.is_boolean())
                f[key] = value.get<bool>() ? "true" : "false";
            else if (value.is_number_unsigned()) // as written: 2^64 - 1 is no -1
                f[key] = std::to_string(value.get<unsigned long long>());
            else if (value.is_number_integer())
                f[key] = std::to_string(value.get<long long>());
            else if (value.is_number())
                f[key] = JsonText(value);
            else if (!value.is_null()) {
                error = LineError(name, nLine, Text(Msg::BadValue, {JsonText(value), key}));
                return std::nullopt;
            }
        }
        auto job = builder.Build(f, nLine, what);
        if (!job) {
            error = LineError(name, nLine, what);
            return std::nullopt;
        }
        jobs.push_back(std::move(*job));
    }
    return jobs;
}

} // namespace

std::optional<std::vector<Job>> ParseJobs(const std::string& text, bool bJson, const std::string& name,
                                          const std::string& inDir, const std::string& outDir,
                                          std::string& error, bool bConfined)
{
    JobBuilder builder(inDir, outDir, bConfined);
    auto jobs = bJson ? ParseJson(text, name, builder, error) : ParseCsv(text, name, builder, error);
    if (jobs && jobs->empty()) {
        error = LineError(name, 1, Text(Msg::JobsNoJobs));
        return std::nullopt;
    }
    return jobs;
}

std::optional<std::vector<Job>> ReadJobsText(const std::string& text, const std::string& name,
                                             const std::string& outDir, std::string& error)
{
    // JSON when the first character that is not blank (after a byte order mark) opens an array or
    // an object; no CSV header starts so.
    size_t first = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    // Text that is blank to its end leaves first at npos and is read as CSV.
    first = text.find_first_not_of(" \t\r\n", first);
    const bool bJson = first != std::string::npos && (text[first] == '[' || text[first] == '{');
    // Text without a file: inputs are resolved from ".", outputs from outDir or ".", and outputs
    // are confined only when outDir was given.
    return ParseJobs(text, bJson, name, ".", outDir.empty() ? "." : outDir, error, !outDir.empty());
}

std::optional<std::vector<Job>> ReadJobsFileText(const std::string& text, const std::string& path,
                                                 const std::string& outDir, std::string& error)
{
    // From a file, inputs resolve from the jobs file's own folder, and so do outputs unless outDir
    // is given. The format follows the ".json" name, not the content.
    const std::string folder = FolderOfPath(path);
    return ParseJobs(text, EndsWith(path, ".json"), path, folder, outDir.empty() ? folder : outDir, error,
                     !outDir.empty());
}
