// The kinds of work trevask-cli does on files, as jobs that one process runs one after the other:
// the spectrum of a window, a synthesis with its recipe, and a whole-sound short-time synthesis
// with its recipe. Each job reports its outcome and never stops the process.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "cli/input_digests.h"
#include "engine/xfft.h"
#include "sound/analysed_wave.h"
#include "sound/user_notice.h"
#include "core/spectrum_table.h"
#include "core/stft_recipe.h"
#include "core/synth_request.h"
#include "core/synthesis.h"

struct Recipe;

// The spectrum table of one window (core/spectrum_table.h) in one of its forms (CSV, JSON, .npy,
// .npz). A CSV file gets its sidecar beside it; on standard output the table comes alone. With
// bAbsolutePhase the phases are measured from the phase of bin 0 itself (core/values_synthesis.h:
// AddBinZeroPhase) instead of from bin 0.
struct SpectrumJob {
    std::string path;
    int32_t nPos = 0;
    int N = 1024;
    SpectrumTableFormat format = SpectrumTableFormat::Csv;
    std::string output; // "" writes to standard output
    bool bAbsolutePhase = false;
};

struct SynthJob {
    SynthRequest request;
    std::string kText;  // k as typed (for the recipe)
    std::string recipe; // where the recipe goes; "" for none
};

// A short-time synthesis as `trevask-cli stft` makes it, on the job's own thread. The words are
// checked when the job is read; the lengths they give in milliseconds become samples once the
// first sound's rate is known.
struct StftJob {
    StftWords words;
    std::string path1;
    std::string path2; // "" for a mode of one sound
    std::string output;
    std::string recipe; // "" for none
};

struct Job {
    enum class Kind { Synth, Spectrum, Stft } kind = Kind::Synth;
    SynthJob synth;
    SpectrumJob spectrum;
    StftJob stft;
    int nLine = 0; // where a jobs file gave it
};

struct JobOutcome {
    bool bOk = false;
    std::string message;    // why it failed, or a warning about a file written (in the user's language)
    std::string output;     // the file written
    std::string sha256;     // of the file written
};

// The files a job reads, and the files it writes (a sound and its recipe; a table and its sidecar).
std::vector<std::string> JobInputs(const Job& job);
std::vector<std::string> JobOutputs(const Job& job);
// The refusal of jobs (one command's, or a whole batch's) of which one would write a file that one
// of them reads, or that names one file as two of its outputs; "" when there is none. Checked before
// any job runs: such a job would destroy its input, or leave one file with two digests.
std::string OutputsOverlapInputs(const std::vector<Job>& jobs);

// Collects what the sound layer would show on the thread that made it, so that it can be reported
// with the job. Made and destroyed on one thread, innermost first.
class NoticeCollector final : public IUserNotice {
public:
    NoticeCollector();
    ~NoticeCollector() override;
    void ShowMessage(const std::string& text, NoticeIcon icon) override;
    // The texts shown since the last Take, in the user's language, one per line; then forgets them.
    std::string Take();

private:
    std::vector<std::string> texts;
    ThreadUserNotice channel; // this collector is the thread's channel while it lives
};

// Keeps freed blocks of up to 64 MiB in this process instead of returning them to the system, so
// that the buffers of one job are reused by the next without new page faults (which cost more than
// a small job's computation on a virtual machine). Called once by trevask-cli before any job.
void KeepFreedMemoryForJobs();

// Runs jobs one after another. Owns its transform buffers, the synthesis buffers and the two sound
// files with their spectra, which are reused from job to job (as the dialog's viewers are): each job
// opens its own files into them and analyses its own windows. Runners share no state, so each
// thread of a batch has one of its own.
//
// Every file a job writes is flushed to the disk before it gets its name, so none is ever seen
// half-written; the folders that hold the new names are flushed once each by FlushFolders (and at
// the latest when the runner ends), not after every file.
class JobRunner {
public:
    JobRunner();
    ~JobRunner();
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;
    JobOutcome Run(const Job& job, bool bForce);
    JobOutcome RunSynth(const SynthJob& job, bool bForce);
    JobOutcome RunSpectrum(const SpectrumJob& job, bool bForce);
    // Writes the file and recipe the stft command writes for the same words; the count of clipped
    // samples, when there are any, as the outcome's message.
    JobOutcome RunStft(const StftJob& job, bool bForce);

    // The synthesis of job into the file at path, placed as options say (the folder is left to
    // FlushFolders); fills outcome.output with path and outcome.sha256 with the file's digest, and
    // recipe (when given) with everything but the output's path.
    JobOutcome Synthesize(const SynthJob& job, const std::string& path, const SynthFileOptions& options,
                          Recipe* recipe);

    // Flushes each folder a job of this runner has placed a file in since the last call.
    void FlushFolders();

private:
    InputDigests digests; // of the recipes' inputs, remembered from job to job
    std::set<std::string> placedFolders;
    SynthesisPipeline pipeline;
    std::vector<int16_t> samples;
    FftBuffer work; // the window of a spectrum job
    NoticeCollector notices;
    CAnalysedWave wave1;
    CAnalysedWave wave2;
};
