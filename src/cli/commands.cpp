/*
 * Parses the trevask-cli command line with CLI11 and runs the chosen subcommand. RunCli binds each
 * subcommand's options to local variables, handles the completion command, rewrites "help",
 * rejects unknown command names, parses, and then dispatches to one Run function. The info,
 * spectrum, synth, replay and batch commands are implemented here; the synth, spectrum and replay
 * commands create a JobRunner for their single job. A value refused after parsing is thrown as
 * UsageError from anywhere below RunCli, and RunCli alone turns it into the usage exit status.
 */
#include "cli/commands.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "cli/option_checks.h"
#include "cli/parse_messages.h"
#include "cli/batch.h"
#include "cli/completion.h"
#include "cli/spectrogram_command.h"
#include "cli/stft_command.h"
#include "cli/score_command.h"
#include "cli/sweep_command.h"
#include "cli/files.h"
#include "cli/jobs.h"
#include "cli/jobs_file.h"
#include "cli/replay_steps.h"
#include "cli/standard_streams.h"
#include "cli/synth_job.h"
#include "cli/terminal_text.h"
#include "core/value_checks.h"
#include "core/fft_sizes.h"
#include "core/json_reading.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/recipe.h"
#include "core/stft_recipe.h"
#include "core/sha256.h"
#include "core/spectrum_table.h"
#include "core/synth_request.h"
#include "sound/synth_writer.h"
#include "sound/wave_encoding.h"

namespace {

// A usage error found after parsing (a value CLI11 let through).
struct UsageError {
    // Already in the program's language; RunCli wraps it in Msg::UsageError before writing it.
    std::string text;
};

// Every error in this file is written through here, so changing how errors reach the user takes
// one edit.
void Error(const std::string& text) { WriteMessage(text); }

// A size that ReadSize refuses becomes a UsageError, so a bad --n ends with the usage exit status
// rather than the failure status.
int CheckedSize(const std::string& text)
{
    int N = 0;
    std::string error;
    if (!ReadSize(text, N, error))
        throw UsageError{error};
    return N;
}

// ---- info ---------------------------------------------------------------------------------------

// The encoding as the reader resolved it; for a file read through libsndfile, its container and
// encoding as libsndfile names them.
std::string EncodingText(const CXWave& wave)
{
    // A non-empty container name means libsndfile read the file; otherwise the reader's own
    // resolved encoding is named.
    if (const SndfileFormatNames names = wave.SndfileNames(); !names.container.empty())
        return names.container + ", " + names.encoding;
    return EncodingName(wave.GetEncoding());
}

// Seconds with millisecond precision, as "0.500".
std::string SecondsText(double seconds)
{
    // snprintf truncates instead of overflowing the buffer; for example, 1.5 seconds becomes
    // "1.500".
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

// These encodings store sound in coded blocks, so a byte count divided by nBlockAlign is not a
// frame count; RunInfo reports a short data chunk in bytes for them.
bool IsBlockCoded(WaveEncoding encoding)
{
    return encoding == WaveEncoding::ImaAdpcm || encoding == WaveEncoding::MsAdpcm ||
           encoding == WaveEncoding::Gsm610 || encoding == WaveEncoding::Mp3;
}

// Each file is opened and reported on its own. A file that cannot be read sets the failed status,
// but the loop goes on, so one bad file never hides the others. With --json, every entry, errors
// included, is collected into one array that is printed at the end.
int RunInfo(const std::vector<std::string>& files, bool bJson)
{
    NoticeCollector notices;
    nlohmann::json all = nlohmann::json::array();
    int status = kExitOk;
    for (const std::string& path : files) {
        CXWave wave;
        if (!wave.Open(path)) {
            // The reader's own notice is preferred; the generic "cannot read" text is used only
            // when the reader said nothing. The reason for the path is then added.
            std::string text = notices.Take();
            if (text.empty())
                text = Text(Msg::CannotReadFile, {path});
            text = WithReason(text, path, ReadFaultReason(path));
            status = kExitFailed;
            if (bJson)
                all.push_back({{"path", path}, {"error", text}});
            else
                Error(text);
            continue;
        }
        const WaveFormatEx& f = wave.GetFormat();
        const int64_t frames = wave.GetSampleCount();
        // A zero rate gives a duration of 0 rather than a division by zero.
        const double duration = f.nSamplesPerSec ? static_cast<double>(frames) / f.nSamplesPerSec : 0.0;
        const ChunkInfo& data = wave.GetDataChunk();
        // A data chunk that the end of the file cuts short: what it declares against what is there
        // (in frames where a frame is a fixed number of bytes, else in bytes).
        const bool bRiff = wave.SndfileNames().container.empty();
        // The error_code overload does not throw; when the size is unknown, the declared size is
        // taken as present.
        std::error_code sizeError;
        const uint64_t fileSize = std::filesystem::file_size(path, sizeError);
        // Only for a RIFF file whose data offset lies inside the file are the bytes actually
        // present measured. For example, offset 44, cksize 1000 and a file of 544 bytes give
        // present = 500, so bCut is true.
        const uint64_t present =
            !bRiff || sizeError || fileSize < data.dwDataOffset ? data.cksize
                                                                : std::min<uint64_t>(data.cksize, fileSize - data.dwDataOffset);
        const bool bCut = present < data.cksize;
        // Frames are derived from bytes only for fixed-frame encodings; for example, cksize 1000
        // with nBlockAlign 4 declares 250 frames.
        const bool bFrames = !IsBlockCoded(wave.GetEncoding().eEncoding) && f.nBlockAlign > 0;
        if (bJson) {
            nlohmann::json entry = {{"path", path},
                                    {"rate", f.nSamplesPerSec},
                                    {"channels", f.nChannels},
                                    {"bits", f.wBitsPerSample},
                                    {"encoding", EncodingText(wave)},
                                    {"frames", frames},
                                    {"duration", duration},
                                    {"data_offset", data.dwDataOffset},
                                    {"data_size", data.cksize},
                                    {"data_present", present},
                                    {"cut_short", bCut}};
            // declared_frames appears only when the chunk is cut short and frames can be computed,
            // so consumers must treat it as optional.
            if (bCut && bFrames)
                entry["declared_frames"] = data.cksize / f.nBlockAlign;
            all.push_back(entry);
            continue;
        }
        WriteNameLine(path);
        std::cout << "  " << Text(Msg::InfoRate, {std::to_string(f.nSamplesPerSec)}) << "\n"
                  << "  " << Text(Msg::InfoChannels, {std::to_string(f.nChannels)}) << "\n"
                  << "  " << Text(Msg::InfoBits, {std::to_string(f.wBitsPerSample)}) << "\n"
                  << "  " << Text(Msg::InfoEncoding, {EncodingText(wave)}) << "\n"
                  << "  " << Text(Msg::InfoFrames, {std::to_string(frames)}) << "\n"
                  << "  " << Text(Msg::InfoDuration, {SecondsText(duration)}) << "\n"
                  << "  "
                  << Text(Msg::InfoData, {std::to_string(data.dwDataOffset), std::to_string(data.cksize)})
                  << "\n";
        // A short chunk is reported as declared frames against frames read when frames apply, and
        // otherwise as declared bytes against bytes present.
        if (bCut && bFrames)
            std::cout << "  "
                      << Text(Msg::InfoCutShortFrames,
                              {std::to_string(data.cksize / f.nBlockAlign), std::to_string(frames)})
                      << "\n";
        else if (bCut)
            std::cout << "  " << Text(Msg::InfoCutShortBytes, {std::to_string(data.cksize), std::to_string(present)})
                      << "\n";
    }
    // The JSON is printed once, after every file, so standard output holds a single valid array
    // even when some files failed.
    if (bJson)
        std::cout << JsonText(all, 2) << "\n";
    return status;
}

// ---- synth --------------------------------------------------------------------------------------

// A file argument that may carry its window's first frame as FILE@POS (core/synth_request.h), and
// the option that may give the frame instead (posOption, nothing when not given): one or the other.
FileAtPos FileAndPosition(const std::string& arg, std::optional<int32_t> pos, const char* posOption)
{
    // SplitFileAtPos returns nothing when the argument is malformed.
    auto split = SplitFileAtPos(arg);
    if (!split)
        throw UsageError{Text(Msg::BadFileAtPos, {arg})};
    // A path shorter than the argument means "@POS" was split off; for example, "a.wav@1024" gives
    // "a.wav". Giving the same position through the option as well is then refused.
    const bool bAt = split->path.size() != arg.size();
    if (bAt && pos)
        throw UsageError{Text(Msg::PositionTwice, {arg, posOption})};
    // The option's value replaces the position that SplitFileAtPos returned when no "@POS" was
    // written.
    if (pos)
        split->nPos = *pos;
    return *split;
}

// Option values are kept as raw text and checked later by BuildSynthJob, which takes every field
// as text. bKGiven is set by RunCli, so an explicit --k can be told apart from an absent one.
struct SynthArgs {
    std::string file1, file2, n, ampl, phase, k, output, recipe;
    std::optional<int32_t> pos1, pos2; // --pos1, --pos2 when given
    bool bInvert = false;
    bool bForce = false;
    bool bKGiven = false;
};

// Both file arguments are resolved through FileAndPosition, and their positions are turned back
// into text, because SynthJobFields holds only text. The invert flag becomes "1" or "".
SynthJob SynthJobOf(const SynthArgs& a)
{
    SynthJobFields fields;
    for (int i = 0; i < 2; ++i) {
        const FileAtPos split = i == 0 ? FileAndPosition(a.file1, a.pos1, "--pos1")
                                       : FileAndPosition(a.file2, a.pos2, "--pos2");
        (i == 0 ? fields.file1 : fields.file2) = split.path;
        (i == 0 ? fields.pos1 : fields.pos2) = std::to_string(split.nPos);
    }
    fields.n = a.n;
    fields.ampl = a.ampl;
    fields.phase = a.phase;
    fields.k = a.k;
    fields.bKGiven = a.bKGiven;
    fields.invert = a.bInvert ? "1" : "";
    fields.output = a.output;
    fields.recipe = a.recipe;
    std::string error;
    // Every value is checked here; the first refusal becomes a UsageError carrying BuildSynthJob's
    // message.
    auto job = BuildSynthJob(fields, error);
    if (!job)
        throw UsageError{error};
    return std::move(*job);
}

// The synthesis with -o -: the file is made complete in a private temporary folder by the one
// writer (so its bytes are those of -o x.wav), then sent whole to standard output and removed. The
// digest line goes to standard error, beside the data rather than in it.
int RunSynthToStandardOutput(const SynthArgs& a)
{
    // A recipe together with standard output is refused as a usage error before any folder or file
    // is made.
    if (!a.recipe.empty())
        throw UsageError{Text(Msg::RecipeOfStandardOutput)};
    SynthJob job = SynthJobOf(a); // every value checked before anything is made
    // TMPDIR is used when it is set and non-empty; otherwise /tmp.
    const char* tmp = std::getenv("TMPDIR");
    const std::string parent = tmp && *tmp ? tmp : "/tmp";
    std::string folder = parent + "/trevask-cli-XXXXXX";
    // mkdtemp replaces the XXXXXX in place in folder's buffer. errno is read at once, before any
    // other call can change it.
    if (!mkdtemp(folder.data())) {
        const std::error_code error(errno, std::generic_category());
        Error(WithReason(Text(Msg::CannotCreateFolder, {parent + "/trevask-cli-XXXXXX"}), parent,
                         FolderFaultReason(parent, error)));
        return kExitFailed;
    }
    job.request.output = folder + "/synth.wav";
    JobRunner runner;
    // Overwriting is not requested because the folder was just created empty.
    const JobOutcome outcome = runner.RunSynth(job, false);
    std::string bytes;
    if (outcome.bOk) {
        // The file is read whole into memory before its folder is removed.
        std::ifstream in(job.request.output, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::error_code ignored;
    // Removal errors are ignored. The folder is removed whether or not synthesis succeeded, and
    // before anything is written out.
    std::filesystem::remove_all(folder, ignored);
    if (!outcome.bOk) {
        Error(outcome.message);
        return kExitFailed;
    }
    // Bytes reach standard output only after the file is complete, so a failed synthesis writes
    // nothing there.
    if (!WriteStandardOutput(bytes)) {
        Error(Text(Msg::CannotWriteStandardOutput));
        return kExitFailed;
    }
    // The digest uses the checksum-line form with "-" as the name, on standard error, so the data
    // stream holds only the file.
    std::cerr << outcome.sha256 << "  -\n";
    return kExitOk;
}

int RunSynth(const SynthArgs& a)
{
    // An output of "-" takes the temporary-folder path, so the bytes match those written to a
    // named file.
    if (IsStandardStream(a.output))
        return RunSynthToStandardOutput(a);
    const SynthJob job = SynthJobOf(a);
    JobRunner runner;
    const JobOutcome outcome = runner.RunSynth(job, a.bForce);
    if (!outcome.bOk) {
        Error(outcome.message);
        return kExitFailed;
    }
    WriteChecksumLine(outcome.sha256, outcome.output);
    return kExitOk;
}

// ---- spectrum -----------------------------------------------------------------------------------

int RunSpectrum(SpectrumJob job, const std::string& file, std::optional<int32_t> pos, const std::string& size,
                const std::string& format, bool bForce)
{
    // job is taken by value so the parsed fields can be filled into the caller's copy.
    const FileAtPos source = FileAndPosition(file, pos, "--pos");
    job.path = source.path;
    job.nPos = source.nPos;
    job.N = CheckedSize(size);
    if (IsStandardStream(job.output))
        job.output.clear(); // "" is standard output
    // A --format word takes precedence; an empty --format lets the output path choose the format.
    // An unknown word is a usage error.
    const auto named = SpectrumTableFormatOfWord(format);
    if (!format.empty() && !named)
        throw UsageError{Text(Msg::BadFormat, {format})};
    job.format = named ? *named : SpectrumTableFormatOfPath(job.output);
    JobRunner runner;
    const JobOutcome outcome = runner.RunSpectrum(job, bForce);
    if (!outcome.bOk) {
        Error(outcome.message);
        return kExitFailed;
    }
    return kExitOk;
}

// ---- replay -------------------------------------------------------------------------------------

int RunReplay(const std::string& recipePath, const std::string& output, bool bForce)
{
    std::string text;
    // ReadUserText returns an empty reason on success.
    if (const std::string reason = ReadUserText(recipePath, text); !reason.empty()) {
        Error(WithReason(Text(Msg::CannotReadFile, {recipePath}), recipePath, reason));
        return kExitFailed;
    }
    std::string field;
    std::optional<Recipe> recipe;
    JsonFault fault;
    // Malformed JSON is reported with its line and reason in the same message form that the jobs
    // reader uses.
    const auto parsed = ParseUserJson(text, fault);
    if (!parsed) {
        Error(Text(Msg::JobsLine, {recipePath, std::to_string(fault.nLine), fault.reason}));
        return kExitFailed; // as every recipe that cannot be read
    }
    const nlohmann::json& json = *parsed;
    try {
        // STFT recipes are handed whole to ReplayStft. JSON exceptions from reading a synth
        // recipe, such as a value of the wrong type, are reported with the exception's text.
        if (IsStftRecipe(json))
            return ReplayStft(json, recipePath, output, bForce);
        recipe = RecipeFromJson(json, field);
    } catch (const nlohmann::json::exception& e) {
        field = e.what();
        Error(Text(Msg::RecipeUnreadable, {recipePath, field}));
        return kExitFailed;
    }
    // RecipeFromJson returns nothing and names the offending field in field.
    if (!recipe) {
        Error(Text(Msg::RecipeUnreadable, {recipePath, Text(Msg::RecipeField, {field})}));
        return kExitFailed;
    }
    // A recipe from another version only produces a warning; the replay still goes on.
    if (recipe->version != ProgramVersion())
        Error(Text(Msg::OtherVersion, {recipe->version, ProgramVersion()}));

    // The inputs, found from the recipe's folder, must be the files it was made from.
    SynthJob job;
    job.request = recipe->request;
    job.kText = recipe->kText;
    std::string paths[2];
    // CheckRecipeInputs resolves the two inputs from the recipe's folder into paths; on false,
    // this function returns failure without writing a message of its own.
    if (!CheckRecipeInputs(recipePath, recipe->inputs, 2, paths))
        return kExitFailed;
    job.request.path1 = paths[0];
    job.request.path2 = paths[1];
    JobRunner runner;
    // ReplayAndPlace decides the target and options and calls the lambda to synthesize into it.
    // runner and job are captured by reference and outlive the call.
    return ReplayAndPlace(output, bForce, recipePath, paths, 2, recipe->output, recipe->nRate,
                          [&](const std::string& target, const SynthFileOptions& options) {
                              const JobOutcome outcome = runner.Synthesize(job, target, options, nullptr);
                              return ReplayMade{outcome.bOk, outcome.message};
                          });
}

// ---- batch --------------------------------------------------------------------------------------

// Progress on standard error: a bar redrawn in place on a terminal, plain lines otherwise. Each job's
// result line goes to standard output with its report; on a terminal the bar's line is cleared
// first and the bar drawn again after it, so that a result line always starts at the first column
// and the bar never covers it, whether the two streams share the terminal or not.
class Progress {
public:
    // Whether standard error is a terminal is decided once; every later report relies on it.
    explicit Progress(size_t total) : nTotal(total), bTerminal(isatty(STDERR_FILENO) == 1) {}

    // Called with standard error held (RunBatch's report).
    void Report(const Job& job, const JobReport& report, size_t finished)
    {
        // Job numbers are shown 1-based; line is the job's line in the jobs list.
        const std::string number = std::to_string(report.nIndex + 1);
        const std::string line = std::to_string(job.nLine);
        const JobOutcome& outcome = report.outcome;
        if (!outcome.bOk)
            ++nFailed;
        // A job done with a warning (clipped samples) says so beside its line.
        const bool bWarning = outcome.bOk && !outcome.message.empty();
        // The failure text is built only for failed jobs; a success with a message carries it as a
        // warning after the done text.
        const std::string failed = outcome.bOk ? std::string() : Text(Msg::JobFailed, {number, line, outcome.message});
        const std::string done =
            Text(Msg::JobDone, {number, line, outcome.output}) + (bWarning ? " " + outcome.message : std::string());
        if (bTerminal) {
            // "\r\033[K" returns to the first column and erases the bar. On a terminal, only
            // failures and warnings get a line on standard error, and the flush comes before the
            // result line on standard output.
            std::cerr << "\r\033[K";
            if (!outcome.bOk || bWarning)
                std::cerr << VisibleText(outcome.bOk ? done : failed) << "\n";
            std::cerr << std::flush;
            WriteResult(outcome);
            const size_t width = 30;
            // For example, 7 of 20 finished gives 7*30/20 = 10 '#' and 20 '.'. nTotal is at least
            // 1 whenever a job is reported.
            const size_t filled = finished * width / nTotal;
            std::cerr << "\r\033[K[" << std::string(filled, '#') << std::string(width - filled, '.') << "] "
                      << finished << "/" << nTotal;
            if (nFailed)
                std::cerr << " (" << nFailed << " !)";
            // After the last job the bar ends its line, so the summary starts on a fresh line.
            if (finished == nTotal)
                std::cerr << "\n";
            std::cerr << std::flush;
        } else {
            // Without a terminal, every job, done or failed, gets one counted line.
            std::cerr << "[" << finished << "/" << nTotal << "] " << VisibleText(outcome.bOk ? done : failed)
                      << "\n" << std::flush;
            WriteResult(outcome);
        }
    }

private:
    // A checksum line is written only for a successful job that has an output path.
    static void WriteResult(const JobOutcome& outcome)
    {
        if (outcome.bOk && !outcome.output.empty())
            WriteChecksumLine(outcome.sha256, outcome.output);
    }

    size_t nTotal;
    size_t nFailed = 0;
    bool bTerminal;
};

// Reads the jobs from a file or from standard input, refuses outputs that overlap inputs, creates
// the results folder, and runs the batch with a Progress. A malformed jobs list gives the usage
// status; any failed job gives the failure status.
int RunBatchCommand(const std::string& jobsPath, int nThreads, const std::string& outDir, bool bForce)
{
    const bool bStdin = IsStandardStream(jobsPath);
    const std::string name = bStdin ? Text(Msg::StandardInputName) : jobsPath;
    std::string text;
    if (const std::string reason = bStdin ? ReadUserStandardInput(text) : ReadUserText(jobsPath, text);
        !reason.empty()) {
        Error(WithReason(Text(Msg::JobsUnreadable, {name}), name, reason));
        return kExitFailed;
    }
    std::string error;
    const std::optional<std::vector<Job>> jobs =
        bStdin ? ReadJobsText(text, name, outDir, error) : ReadJobsFileText(text, jobsPath, outDir, error);
    if (!jobs) {
        Error(error);
        return kExitUsage;
    }
    // The overlap check runs before any folder is created or any job starts, so a refused batch
    // changes nothing on disk.
    if (const std::string refusal = OutputsOverlapInputs(*jobs); !refusal.empty()) {
        Error(refusal);
        return kExitFailed;
    }
    // The folder for the results is made when missing (with its parents), once the jobs are known.
    std::error_code folderError;
    // create_directories also returns false when it created nothing, so the second is_directory
    // check accepts a folder that exists by then.
    if (!outDir.empty() && !std::filesystem::is_directory(outDir) &&
        !std::filesystem::create_directories(outDir, folderError) && !std::filesystem::is_directory(outDir)) {
        Error(WithReason(Text(Msg::CannotCreateFolder, {outDir}), outDir, FolderFaultReason(outDir, folderError)));
        return kExitFailed;
    }
    BatchOptions options;
    // nThreads stays 0 when -j is absent; when WorkerCount yields nothing, one worker runs.
    options.nWorkers = WorkerCount(nThreads).value_or(1);
    options.bForce = bForce;
    Progress progress(jobs->size());
    // The reported total is ignored because Progress already holds it; the callback runs on this
    // thread, so progress needs no lock.
    const auto outcomes = RunBatch(*jobs, options,
                                   [&](const JobReport& report, size_t finished, size_t) {
                                       progress.Report((*jobs)[report.nIndex], report, finished);
                                   });
    // An empty result means no worker could be started, per RunBatch's contract.
    if (outcomes.empty()) {
        Error(Text(Msg::CannotStartWorkers));
        return kExitFailed;
    }
    // The summary gives the total, succeeded and failed counts; any failed job makes the exit
    // status a failure.
    size_t failed = 0;
    for (const JobOutcome& outcome : outcomes)
        failed += outcome.bOk ? 0 : 1;
    Error(Text(Msg::BatchSummary, {std::to_string(outcomes.size()), std::to_string(outcomes.size() - failed),
                                   std::to_string(failed)}));
    return failed ? kExitFailed : kExitOk;
}

} // namespace

int RunCli(int argc, char** argv)
{
    KeepFreedMemoryForJobs();
    CLI::App app{Text(Msg::HelpProgram), "trevask-cli"};
    app.footer(Text(Msg::HelpFooter));
    app.set_version_flag("--version", std::string("trevask-cli ") + ProgramVersion(), Text(Msg::HelpVersion));
    // Exactly one subcommand must be given.
    app.require_subcommand(1);

    std::vector<std::string> infoFiles;
    bool bInfoJson = false;
    CLI::App* info = app.add_subcommand("info", Text(Msg::HelpInfo));
    info->add_option("FILE", infoFiles, Text(Msg::HelpFiles))->required();
    info->add_flag("--json", bInfoJson, Text(Msg::HelpJson));

    // The --n help lists the allowed transform sizes joined with the localized word for "or".
    const std::string sizesHelp = Text(Msg::HelpN, {FftSizeList(Text(Msg::ListOr))});
    SpectrumJob spectrumJob;
    std::string spectrumFile, spectrumSize, spectrumFormat;
    std::optional<int32_t> spectrumPos;
    bool bSpectrumForce = false;
    CLI::App* spectrum = app.add_subcommand("spectrum", Text(Msg::HelpSpectrum));
    spectrum->add_option("FILE", spectrumFile, Text(Msg::HelpFile))->required();
    // DecimalRange keeps the position within int32_t, so the optional can hold it.
    spectrum->add_option("--pos", spectrumPos, Text(Msg::HelpPos))->check(DecimalRange(0, INT32_MAX));
    spectrum->add_option("--n", spectrumSize, sizesHelp)->required();
    spectrum->add_option("--format", spectrumFormat, Text(Msg::HelpFormat));
    spectrum->add_option("-o,--output", spectrumJob.output, Text(Msg::HelpOut));
    spectrum->add_flag("--absolute-phase", spectrumJob.bAbsolutePhase, Text(Msg::HelpAbsolutePhase));
    spectrum->add_flag("--force", bSpectrumForce, Text(Msg::HelpForce));

    SynthArgs synthArgs;
    CLI::App* synth = app.add_subcommand("synth", Text(Msg::HelpSynth));
    synth->add_option("FILE1", synthArgs.file1, Text(Msg::HelpFileAtPos1))->required();
    synth->add_option("FILE2", synthArgs.file2, Text(Msg::HelpFileAtPos2))->required();
    synth->add_option("--pos1", synthArgs.pos1, Text(Msg::HelpPos1))->check(DecimalRange(0, INT32_MAX));
    synth->add_option("--pos2", synthArgs.pos2, Text(Msg::HelpPos2))->check(DecimalRange(0, INT32_MAX));
    synth->add_option("--n", synthArgs.n, sizesHelp)->required();
    synth->add_option("--ampl", synthArgs.ampl, Text(Msg::HelpAmpl))->required();
    synth->add_option("--phase", synthArgs.phase, Text(Msg::HelpPhase))->required();
    synth->add_option("--k", synthArgs.k, Text(Msg::HelpK));
    synth->add_flag("--invert", synthArgs.bInvert, Text(Msg::HelpInvert));
    synth->add_option("-o,--output", synthArgs.output, Text(Msg::HelpSynthOut))->required();
    synth->add_option("--recipe", synthArgs.recipe, Text(Msg::HelpRecipe));
    synth->add_flag("--force", synthArgs.bForce, Text(Msg::HelpForce));

    std::string replayRecipe, replayOutput;
    bool bReplayForce = false;
    CLI::App* replay = app.add_subcommand("replay", Text(Msg::HelpReplay));
    replay->add_option("RECIPE", replayRecipe, Text(Msg::HelpRecipeIn))->required();
    replay->add_option("-o,--output", replayOutput, Text(Msg::HelpReplayOut));
    replay->add_flag("--force", bReplayForce, Text(Msg::HelpForce));

    StftArgs stftArgs;
    CLI::App* stft = AddStftCommand(app, stftArgs);
    ScoreArgs scoreArgs;
    CLI::App* score = AddScoreCommand(app, scoreArgs);
    SweepArgs sweepArgs;
    CLI::App* sweep = AddSweepCommand(app, sweepArgs);

    SpectrogramArgs spectrogramArgs;
    CLI::App* spectrogram = AddSpectrogramCommand(app, spectrogramArgs);

    std::string jobsPath, outDir;
    int nThreads = 0;
    bool bBatchForce = false;
    CLI::App* batch = app.add_subcommand("batch", Text(Msg::HelpBatch));
    batch->add_option("JOBS", jobsPath, Text(Msg::HelpJobs))->required();
    // -j must lie between 1 and kMaxWorkers; when absent, nThreads stays 0.
    batch->add_option("-j,--threads", nThreads, Text(Msg::HelpThreads))->check(DecimalRange(1, kMaxWorkers));
    batch->add_option("--out-dir", outDir, Text(Msg::HelpOutDir));
    batch->add_flag("--force", bBatchForce, Text(Msg::HelpForce));

    SpeakProgramLanguage(app);
    // "help" and "help COMMAND" are --help; an unknown command is named with the nearest one.
    std::vector<std::string> args(argv, argv + argc);
    // The completion command bypasses the "help" rewrite and parsing, and receives the arguments
    // after the program name.
    if (args.size() > 1 && args[1] == kCompletionCommand) // writes a shell's completion script
        return RunCompletionCommand(app, {args.begin() + 1, args.end()});
    // For example, [prog, help, synth] becomes [prog, synth, --help], and a bare "help" becomes
    // --help for the whole program.
    if (args.size() > 1 && args[1] == "help") {
        args.erase(args.begin() + 1);
        args.push_back("--help");
    }
    std::vector<std::string> commands;
    // All subcommand names are collected so that an unknown first argument can be answered with
    // the nearest one.
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; }))
        commands.push_back(command->get_name());
    if (args.size() > 1) {
        if (const std::string fault = UnknownCommandFault(args[1], commands); !fault.empty()) {
            Error(Text(Msg::UsageError, {fault}));
            return kExitUsage;
        }
    }
    try {
        // argv[0] is left out by stopping one short of rend(); for example, [prog, synth, a]
        // becomes [a, synth].
        std::vector<std::string> reversed(args.rbegin(), args.rend() - 1); // CLI11 takes them last first
        app.parse(reversed);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Any other parse error is rewritten into a plain message and gets the usage status.
        Error(Text(Msg::UsageError, {PlainParseMessage(e, app, args)}));
        return kExitUsage;
    }

    try {
        if (*info)
            return RunInfo(infoFiles, bInfoJson);
        if (*spectrum)
            return RunSpectrum(spectrumJob, spectrumFile, spectrumPos, spectrumSize, spectrumFormat, bSpectrumForce);
        if (*synth) {
            // count is used so that an explicit --k can be told apart from the empty default.
            synthArgs.bKGiven = synth->count("--k") > 0;
            return RunSynth(synthArgs);
        }
        if (*replay)
            return RunReplay(replayRecipe, replayOutput, bReplayForce);
        if (*stft)
            return RunStft(stftArgs);
        if (*spectrogram)
            return RunSpectrogramCommand(spectrogramArgs);
        if (*score)
            return RunScore(scoreArgs);
        if (*sweep)
            return RunSweep(sweepArgs);
        if (*batch)
            return RunBatchCommand(jobsPath, nThreads, outDir, bBatchForce);
    } catch (const UsageError& e) {
        Error(Text(Msg::UsageError, {e.text}));
        return kExitUsage;
    }
    // Returned when none of the subcommands tested above was chosen.
    return kExitUsage;
}
