/*
 * Runs the three kinds of job on files, and checks a set of jobs before any of them runs.
 * OutputsOverlapInputs checks a whole batch up front. JobRunner::Run makes the output folders and
 * hands the job to RunSynth, RunSpectrum or RunStft. Each of these checks its own outputs again,
 * opens the sounds into the runner's reused waves through OpenWave, and describes inputs for
 * recipes through the runner's InputDigests cache. Each writes its files and records their folders
 * for FlushFolders. The runner's NoticeCollector gathers the sound layer's texts, and each step
 * drains it with Take, so texts left by an earlier step are not reported with a later failure.
 */
#include "cli/jobs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include <malloc.h>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "core/json_reading.h"
#include "cli/files.h"
#include "cli/standard_streams.h"
#include "cli/stft_command.h"
#include "cli/synth_job.h"
#include "sound/analysed_wave.h"
#include "core/fft_sizes.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/recipe.h"
#include "core/sha256.h"
#include "core/spectrum_table.h"
#include "core/synth_checks.h"
#include "core/values_synthesis.h"
#include "core/window_checks.h"

// ---- notices ------------------------------------------------------------------------------------

NoticeCollector::NoticeCollector() : channel(*this) {}
NoticeCollector::~NoticeCollector() = default;

// The icon is ignored; only the text is kept.
void NoticeCollector::ShowMessage(const std::string& text, NoticeIcon) { texts.push_back(text); }

std::string NoticeCollector::Take()
{
    std::string joined;
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : "\n") + NoticeText(text);
    // Clearing makes Take a drain, so two calls in a row return the texts only once.
    texts.clear();
    return joined;
}

// ---- helpers ------------------------------------------------------------------------------------

namespace {

// The outcome keeps bOk false, with output and sha256 empty.
JobOutcome Failure(std::string message)
{
    JobOutcome outcome;
    outcome.message = std::move(message);
    return outcome;
}

// Opens path into wave; on failure the reader's texts (or a plain one) in message.
bool OpenWave(CXWave& wave, const std::string& path, NoticeCollector& notices, std::string& message)
{
    // Texts left over from earlier work are dropped first, so a failure message carries only what
    // this Open reported.
    notices.Take();
    if (wave.Open(path)) {
        // A successful open may still have left texts; they are dropped so that they do not end up
        // in a later failure's message.
        notices.Take();
        return true;
    }
    message = ReadFailure(path, notices.Take());
    return false;
}

// The first frame of a window must lie within the file, as the dialog's slider does (0 .. frames).
bool CheckPosition(const CXWave& wave, int32_t nPos, const std::string& path, std::string& message)
{
    // The check is against the file's sample count, so a file of 1000 frames accepts positions up
    // to what IsWindowStart allows for 1000.
    if (IsWindowStart(nPos, wave.GetSampleCount()))
        return true;
    message = WindowStartText(nPos, path, wave.GetSampleCount());
    return false;
}

bool DescribeInput(InputDigests& digests, const std::string& path, RecipeFile& file)
{
    // Goes through the runner's cache, so an input that stays unchanged from job to job is read
    // for its digest only once.
    const auto digest = digests.Of(path);
    // On failure the RecipeFile is left as it was, and the caller turns this into a cannot-read
    // failure.
    if (!digest)
        return false;
    file.path = path;
    file.nSize = digest->nSize;
    file.sha256 = digest->sha256;
    return true;
}

} // namespace

// ---- inputs and outputs -------------------------------------------------------------------------

std::vector<std::string> JobInputs(const Job& job)
{
    // A spectrum reads one file; the other kinds name two, and the second may be empty when a job
    // uses one sound.
    if (job.kind == Job::Kind::Spectrum)
        return {job.spectrum.path};
    if (job.kind == Job::Kind::Stft)
        return {job.stft.path1, job.stft.path2};
    // Synth is also what any kind other than Spectrum and Stft falls to.
    return {job.synth.request.path1, job.synth.request.path2};
}

std::vector<std::string> JobOutputs(const Job& job)
{
    std::vector<std::string> outputs;
    if (job.kind == Job::Kind::Spectrum) {
        outputs.push_back(job.spectrum.output);
        // Standard output (an empty name) never gets a sidecar.
        if (!job.spectrum.output.empty() && HasSpectrumSidecar(job.spectrum.format))
            outputs.push_back(SpectrumSidecarPath(job.spectrum.output));
    } else if (job.kind == Job::Kind::Stft) {
        outputs.push_back(job.stft.output);
        outputs.push_back(job.stft.recipe);
    } else {
        outputs.push_back(job.synth.request.output);
        outputs.push_back(job.synth.recipe);
    }
    // Drops the empty names: a spectrum written to standard output, or a job without a recipe.
    outputs.erase(std::remove(outputs.begin(), outputs.end(), std::string()), outputs.end());
    return outputs;
}

std::string OutputsOverlapInputs(const std::vector<Job>& jobs)
{
    // All inputs of all jobs are gathered before any output is checked, so an output is refused
    // even when the job that reads it comes later in the list.
    FileIdentities inputs;
    for (const Job& job : jobs)
        for (const std::string& path : JobInputs(job))
            if (!path.empty()) // a second sound left out
                inputs.Add(path);
    std::map<std::string, std::string> written; // resolved path -> the output as named
    for (const Job& job : jobs) {
        for (const std::string& output : JobOutputs(job)) {
            // Each output is compared with every input gathered above; the first clash ends the
            // check.
            if (std::string refusal = SameFileRefusal(inputs, output); !refusal.empty())
                return refusal;
            // Keyed by ResolvedPath, so two spellings that resolve alike collide. The message
            // names the spelling seen first and the new one.
            const auto [it, fresh] = written.emplace(ResolvedPath(output), output);
            if (!fresh)
                return Text(Msg::OutputTwice, {it->second, output});
        }
    }
    return {};
}

// ---- runner -------------------------------------------------------------------------------------

void KeepFreedMemoryForJobs()
{
    // Blocks up to 64 MiB (64 << 20 bytes) come from the heap rather than from separate mappings.
    // The heap top is handed back only once more than 256 MiB lies free there.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

// The sample buffer and the transform buffer are sized for the largest transform, so any size that
// passes IsFftSize fits without growing them.
JobRunner::JobRunner() : samples(kMaxFFTSize, 0), work(MakeFftBuffer(kMaxFFTSize)), wave1(nullptr), wave2(nullptr) {}

// The folders are flushed at the latest here, even when the caller never calls FlushFolders.
JobRunner::~JobRunner() { FlushFolders(); }

void JobRunner::FlushFolders()
{
    for (const std::string& folder : placedFolders)
        FlushFolder(folder);
    // Clearing means the next call flushes only folders placed since this one.
    placedFolders.clear();
}

JobOutcome JobRunner::Run(const Job& job, bool bForce)
{
    // Outputs in subfolders: the folders are made first (and left, as other jobs may use them).
    for (const std::string& output : JobOutputs(job)) {
        std::string error;
        // This is done before the job is dispatched, so a folder that cannot be made ends the job
        // before any of its files is written.
        if (!MakeFolder(std::filesystem::path(output).parent_path().string(), error))
            return Failure(error);
    }
    switch (job.kind) {
    case Job::Kind::Synth:
        return RunSynth(job.synth, bForce);
    case Job::Kind::Spectrum:
        return RunSpectrum(job.spectrum, bForce);
    case Job::Kind::Stft:
        return RunStft(job.stft, bForce);
    }
    // Reached only if kind holds a value outside the three named ones.
    return Failure(Text(Msg::JobsBadKind, {"?"}));
}

JobOutcome JobRunner::Synthesize(const SynthJob& job, const std::string& path, const SynthFileOptions& options,
                                 Recipe* recipe)
{
    const SynthRequest& r = job.request;
    // The cheap checks on the request come before any file is opened, so a bad size or phase
    // factor is reported without reading the sounds.
    if (!IsFftSize(r.N))
        return Failure(BadSizeText(std::to_string(r.N)));
    if (const std::string refusal = PhaseFactorRefusal(r.mix.fPhaseFactor, r.N); !refusal.empty())
        return Failure(refusal); // a recipe's k bits are not checked elsewhere
    std::string message;
    if (!OpenWave(wave1, r.path1, notices, message) || !OpenWave(wave2, r.path2, notices, message) ||
        !CheckPosition(wave1, r.nPos1, r.path1, message) || !CheckPosition(wave2, r.nPos2, r.path2, message))
        return Failure(message);
    // The third argument tells CheckSynthSources whether the pipeline and both spectra are ready
    // to be used.
    SynthCheck check = CheckSynthSources(&wave1, &wave2, pipeline.IsReady() && wave1.Spectrum && wave2.Spectrum);
    // Sample rates are compared only after the sources themselves pass.
    if (check == SynthCheck::Passed)
        check = CheckSampleRates(wave1, wave2);
    // Differing rates get both files' rates appended, so the user sees which file has which rate.
    if (check == SynthCheck::RatesDiffer)
        return Failure(SynthCheckText(check) + "\n" +
                       Text(Msg::RatesOfFiles, {r.path1, std::to_string(wave1.GetSampleRate()), r.path2,
                                                std::to_string(wave2.GetSampleRate())}));
    if (check != SynthCheck::Passed)
        return Failure(SynthCheckText(check));
    if (recipe) {
        // Described before the synthesis reads them, so that the recipe names what was read.
        if (!DescribeInput(digests, r.path1, recipe->inputs[0]))
            return Failure(Text(Msg::CannotReadFile, {r.path1}));
        if (!DescribeInput(digests, r.path2, recipe->inputs[1]))
            return Failure(Text(Msg::CannotReadFile, {r.path2}));
    }

    // The result is written straight to path as the options say, using the runner's sample buffer.
    const SynthStatus status =
        pipeline.Run(r.N, wave1, r.nPos1, wave2, r.nPos2, r.mix, path, samples.data(), options);
    // The error number is taken right after the run, before any other file call below.
    const int writeError = LastSynthWriteError();
    notices.Take(); // window read errors are the reader's; the file's bytes are what it gives
    if (status != SynthStatus::Written) {
        // Without replacing, a failure with something now at the path is a file that came meanwhile.
        if (!options.bReplace && FileExists(path))
            return Failure(Text(Msg::OutputExists, {path}));
        return Failure(WithReason(SynthStatusText(status), path, WriteFaultReason(path, writeError)));
    }
    // The digest is read back from the file on disk, so it covers the bytes actually written.
    const auto digest = Sha256OfFile(path);
    if (!digest)
        return Failure(Text(Msg::CannotReadFile, {path}));
    JobOutcome outcome;
    outcome.bOk = true;
    outcome.output = path;
    outcome.sha256 = *digest;
    if (recipe) {
        recipe->version = ProgramVersion();
        recipe->request = r;
        // The factor as the user typed it is kept when there is one; otherwise it is formatted
        // from the value.
        recipe->kText = job.kText.empty() ? FactorText(r.mix.fPhaseFactor) : job.kText;
        recipe->nRate = wave1.GetSampleRate();
        recipe->output.nSize = FileSize(path);
        recipe->output.sha256 = *digest;
    }
    return outcome;
}

JobOutcome JobRunner::RunSynth(const SynthJob& job, bool bForce)
{
    const std::string& out = job.request.output;
    // whole keeps the default Synth kind, so the check covers this job alone. It catches a job
    // writing into one of its own inputs, or its sound and recipe resolving to one file.
    Job whole;
    whole.synth = job;
    if (std::string refusal = OutputsOverlapInputs({whole}); !refusal.empty())
        return Failure(std::move(refusal));
    // The sound and its recipe appear together or not at all (a folder or a device at the
    // recipe's name is no file to replace, --force or not).
    if (!job.recipe.empty() && !FolderAccepts(job.recipe))
        return Failure(PlaceFailure(PlaceResult::Failed, job.recipe));
    // Both names are checked before anything is written, so a clash at either one leaves neither
    // file created.
    if (!bForce && FileExists(out))
        return Failure(Text(Msg::OutputExists, {out}));
    if (!job.recipe.empty() && !bForce && FileExists(job.recipe))
        return Failure(Text(Msg::OutputExists, {job.recipe}));
    Recipe recipe;
    // With --force and a recipe, KeptFile holds whatever stands at out, so that PutBack below can
    // bring it back if the recipe fails.
    KeptFile old(out, bForce && !job.recipe.empty());
    // Written straight to its name: without --force the file is placed only where nothing stands.
    SynthFileOptions options{FolderFlush::ByCaller, bForce};
    options.format = SoundFormatOf(out);
    JobOutcome outcome = Synthesize(job, out, options, job.recipe.empty() ? nullptr : &recipe);
    if (!outcome.bOk)
        return outcome;
    // The folder is recorded only once the sound is in place.
    placedFolders.insert(FolderHolding(out));
    if (!job.recipe.empty()) {
        // Paths in a recipe are relative to its own folder, so that a folder of sounds and recipes
        // can be moved as a whole.
        const std::string folder = FolderOfPath(job.recipe);
        // The request and the input description get the same relative path, replacing the full
        // paths DescribeInput stored.
        recipe.inputs[0].path = recipe.request.path1 = RelativeTo(folder, job.request.path1);
        recipe.inputs[1].path = recipe.request.path2 = RelativeTo(folder, job.request.path2);
        recipe.output.path = recipe.request.output = RelativeTo(folder, out);
        // The recipe is written as JSON indented by two spaces, with a final newline, under its
        // name in one step.
        const PlaceResult written =
            WriteFileAtomically(job.recipe, JsonText(RecipeToJson(recipe), 2) + "\n", bForce);
        if (written != PlaceResult::Placed) {
            // The error number is taken before PutBack, which does file work of its own.
            const int writeError = LastSynthWriteError();
            old.PutBack(); // no sound without its recipe
            return Failure(PlaceFailure(written, job.recipe, writeError));
        }
        placedFolders.insert(FolderHolding(job.recipe));
    }
    return outcome;
}

JobOutcome JobRunner::RunSpectrum(const SpectrumJob& job, bool bForce)
{
    // The same size check as a synthesis, done before any file is touched.
    if (!IsFftSize(job.N))
        return Failure(BadSizeText(std::to_string(job.N)));
    // bSidecar is false for standard output, whatever the format.
    const bool bSidecar = !job.output.empty() && HasSpectrumSidecar(job.format);
    Job whole;
    whole.kind = Job::Kind::Spectrum;
    whole.spectrum = job;
    // The kind has to be set here because Job defaults to Synth, which would check the wrong
    // fields.
    if (std::string refusal = OutputsOverlapInputs({whole}); !refusal.empty())
        return Failure(std::move(refusal));
    // Without --force, the table and its sidecar must both be free before the sound is read.
    if (!bForce) {
        for (const std::string& out : {job.output, bSidecar ? SpectrumSidecarPath(job.output) : std::string()})
            if (!out.empty() && FileExists(out))
                return Failure(Text(Msg::OutputExists, {out}));
    }
    // A spectrum job uses the first wave slot, so its buffers are reused by the next job.
    CAnalysedWave& wave = wave1;
    std::string message;
    if (!OpenWave(wave, job.path, notices, message) || !CheckPosition(wave, job.nPos, job.path, message))
        return Failure(message);
    // With no spectrum, the reader's texts are the whole failure message.
    if (!wave.Spectrum)
        return Failure(notices.Take());
    // The window is transformed in the runner's work buffer, which is why bin 0 can still be read
    // from it below.
    wave.ComputeSpectrum(FftPlan(job.N), job.nPos, work.get());
    notices.Take();
    SpectrumTableSource table{job.path, job.nPos, wave.View()};
    std::vector<SpectrumBin> absolute;
    // The bins are copied so that the wave's own analysis is left as it is; the table view is then
    // pointed at the copy. Nothing is done when the view has no bins.
    if (job.bAbsolutePhase && table.view.bins) {
        // The transform's bin 0 is still in the work buffer.
        absolute.assign(table.view.bins, table.view.bins + table.view.BinCount());
        AddBinZeroPhase(work.get()[0], absolute.data(), table.view.BinCount(), table.view.extremes);
        table.view.bins = absolute.data();
    }
    // The bytes are formatted once and used both for writing and for the digest.
    const std::string text = SpectrumTableBytes(table, job.format);
    JobOutcome outcome;
    // Standard output gets the table alone, and the outcome has no output name or digest.
    if (job.output.empty()) {
        if (!WriteStandardOutput(text))
            return Failure(Text(Msg::CannotWriteStandardOutput));
    } else if (!bSidecar) {
        const PlaceResult written = WriteFileAtomically(job.output, text, bForce);
        if (written != PlaceResult::Placed)
            return Failure(PlaceFailure(written, job.output, LastSynthWriteError()));
    } else {
        // WriteSpectrumCsvFiles returns the name it could not place, or "" when both files are in
        // place.
        const std::string failed = WriteSpectrumCsvFiles(job.output, text, SpectrumTableSidecar(table),
                                                         SynthFileOptions{FolderFlush::ByCaller, bForce});
        const int writeError = LastSynthWriteError();
        if (!failed.empty())
            return Failure(PlaceFailure(!bForce && FileExists(failed) ? PlaceResult::Exists : PlaceResult::Failed,
                                        failed, writeError));
    }
    if (!job.output.empty()) {
        placedFolders.insert(FolderHolding(job.output));
        if (bSidecar)
            placedFolders.insert(FolderHolding(SpectrumSidecarPath(job.output)));
        outcome.output = job.output;
        // The digest is taken from the bytes in memory, not reread, and for CSV it covers the
        // table, not its sidecar.
        outcome.sha256 = Sha256OfBytes(text.data(), text.size());
    }
    outcome.bOk = true;
    return outcome;
}

JobOutcome JobRunner::RunStft(const StftJob& job, bool bForce)
{
    // Both names are checked before any sound is opened.
    for (const std::string& out : {job.output, job.recipe})
        if (!out.empty() && !bForce && FileExists(out))
            return Failure(Text(Msg::OutputExists, {out}));
    // The sound and its recipe appear together or not at all.
    if (!job.recipe.empty() && !FolderAccepts(job.recipe))
        return Failure(PlaceFailure(PlaceResult::Failed, job.recipe));
    // The first sound's rate turns milliseconds into samples.
    CXWave first;
    std::string message;
    // The first sound is opened here only for its rate and sample count; the synthesis opens the
    // files again itself.
    if (!OpenWave(first, job.path1, notices, message))
        return Failure(message);
    // A request built from the first sound's rate turns lengths in milliseconds into samples; on a
    // bad word, message holds the reason.
    auto request = StftRequestFromWords(job.words, !job.path2.empty(), first.GetSampleRate(), "", message);
    if (!request)
        return Failure(message);
    // The second sound too is opened by the reader before its bytes are read for the digest.
    if (CXWave second; !job.path2.empty() && !OpenWave(second, job.path2, notices, message))
        return Failure(message);
    request->path1 = job.path1;
    request->path2 = job.path2;
    request->output = job.output;
    request->nThreads = 1; // the batch's workers are the threads
    RecipeFile inputs[2];
    // The single-sound modes describe only the first input, leaving inputs[1] empty.
    const int nInputs = job.path2.empty() ? 1 : 2;
    if (!job.recipe.empty()) {
        // Described before the synthesis reads them, so that the recipe names what was read.
        for (int i = 0; i < nInputs; ++i)
            if (!DescribeInput(digests, i == 0 ? job.path1 : job.path2, inputs[i]))
                return Failure(Text(Msg::CannotReadFile, {i == 0 ? job.path1 : job.path2}));
    }
    // Texts from the opens and the digests are dropped, so the next Take holds only what the
    // synthesis reported.
    notices.Take();
    // As in RunSynth, the old file at the output is kept only when --force and a recipe are both
    // present.
    KeptFile old(job.output, bForce && !job.recipe.empty());
    SynthFileOptions options{FolderFlush::ByCaller, bForce};
    options.format = SoundFormatOf(job.output);
    const StftOutcome made = RunStftSynthesis(*request, options);
    const int writeError = LastSynthWriteError();
    const std::string read = notices.Take();
    if (made.status == StftStatus::CannotOpen)
        return Failure(ReadFailure(job.path2.empty() ? job.path1 : job.path2, read)); // the first opened above
    // Create and write failures name the output and the write error; other failures are told with
    // the made outcome's details.
    if (made.status == StftStatus::CannotCreate || made.status == StftStatus::CannotWrite)
        return Failure(WithReason(StftStatusText(made.status, *request, first.GetSampleCount()), job.output,
                                  WriteFaultReason(job.output, writeError)));
    if (made.status != StftStatus::Written)
        return Failure(StftStatusText(made.status, *request, first.GetSampleCount(), &made));
    // The digest is read back from disk, and the same digest goes into the recipe and into the
    // outcome.
    const auto digest = Sha256OfFile(job.output);
    if (!digest)
        return Failure(Text(Msg::CannotReadFile, {job.output}));
    placedFolders.insert(FolderHolding(job.output));
    if (!job.recipe.empty()) {
        // The recipe gets the inputs described before the synthesis and the output's digest.
        const PlaceResult written =
            WriteFileAtomically(job.recipe, StftRecipeText(*request, made, inputs, *digest, job.recipe), bForce);
        if (written != PlaceResult::Placed) {
            const int recipeError = LastSynthWriteError();
            old.PutBack(); // no sound without its recipe
            return Failure(PlaceFailure(written, job.recipe, recipeError));
        }
        placedFolders.insert(FolderHolding(job.recipe));
    }
    JobOutcome outcome;
    outcome.bOk = true;
    outcome.output = job.output;
    outcome.sha256 = *digest;
    // Clipping does not fail the job: bOk stays true, and the count goes to the message as a
    // warning.
    if (made.nClipped > 0)
        outcome.message = Text(Msg::StftClipped, {std::to_string(made.nClipped)});
    return outcome;
}
