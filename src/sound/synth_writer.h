// The synthesised sound file: mono, 16-bit PCM RIFF WAVE, exactly 44 + 2*N bytes for N samples.
// Written in two halves around the mixing: BeginSynthFile creates the file and writes everything up
// to the sample data, FinishSynthFile writes the samples and completes it.
//
// The bytes go to a temporary file in the destination folder; only a complete, flushed file is
// moved over the destination path. Whatever was at the path stays untouched until then, and on any
// failure (or when the open file is dropped without finishing) the temporary file is removed.
// Where the file system allows it the temporary has no name until it is complete (O_TMPFILE), so
// a program killed on the way leaves nothing behind; elsewhere it is a hidden named file beside
// the destination. A destination that is a symbolic link is followed: the file it points to is
// replaced (a dangling link gets the new file where it points), and the link stays as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class SynthFile; // an open synthesised file (defined in synth_writer.cpp)

struct SynthFileDeleter {
    void operator()(SynthFile* file) const;
};
using SynthFilePtr = std::unique_ptr<SynthFile, SynthFileDeleter>;

// True for a sample rate the file can carry: not 0, and its byte rate (2 x rate) fits in the
// 32-bit field of the format record.
constexpr bool IsWritableSampleRate(uint32_t sampleRate)
{
    return sampleRate != 0 && uint64_t{sampleRate} * 2 <= UINT32_MAX;
}

// Whether completing a file also flushes its folder to the disk, so that the new name survives a
// crash. A caller that completes many files in one folder can flush each folder once itself
// instead (ByCaller, then FlushFolder).
enum class FolderFlush { AfterRename, ByCaller };

// What a synthesised file holds: the WAV file above, or the same samples as a FLAC file
// (sound/flac_encoding.h) -- written as the WAV is, then encoded in the same temporary before it
// is placed, so that a FLAC file is placed (and checked) exactly as a WAV file is.
enum class SoundFormat { Wav, Flac };

struct SynthFileOptions {
    FolderFlush flush = FolderFlush::AfterRename;
    // true: the file replaces whatever file stands at the path (through a link: the file it points
    // to). false: the file is placed only where nothing stands, in one step that never replaces
    // (creating fails at once when something is there; completing fails when something has come
    // since) -- and an unnamed temporary never has any other name, so nothing is left behind
    // however the program ends.
    bool bReplace = true;
    // When set, called once the file is complete and flushed to the disk but before it is placed,
    // with the file's bytes as read back from the temporary: true places it, false discards it
    // (nothing is placed, the path stays as it was, and completing the file fails). For a file
    // that is checked before it may take its name, as a replay compares its digest.
    std::function<bool(const std::vector<uint8_t>& bytes)> check = nullptr;
    SoundFormat format = SoundFormat::Wav; // of a synthesised file (not of WriteFileWhole's bytes)
};

// Creates the file for path (UTF-8) at sampleRate samples per second and writes the RIFF, "fmt "
// and "data" headers. Returns null, with nothing created or changed, when the rate is not
// writable, the path is a folder, its folder does not exist or cannot be written, a link at the
// path cannot be followed (a loop), something stands at the path and options.bReplace is false,
// or any header write fails.
SynthFilePtr BeginSynthFile(const std::string& path, uint32_t sampleRate, const SynthFileOptions& options = {});

// Writes samples[0 .. N-1] (signed 16-bit, little-endian in the file) after any appended ones, corrects the chunk sizes,
// flushes, closes, and moves the file over the destination. True only when the file at the path
// is then complete; false leaves the path as it was. The file is consumed either way.
bool FinishSynthFile(SynthFilePtr file, const int16_t* samples, int32_t N);

// Writes count more samples (signed 16-bit) after those already written, for a file whose samples
// come a block at a time; FinishSynthFile(file, nullptr, 0) then completes it with every sample
// appended. False on a write error, or when the data would pass the 4 GiB that the sizes of the
// file can describe; the file can then only be dropped.
bool AppendSynthSamples(const SynthFilePtr& file, const int16_t* samples, size_t count);

// Writes count bytes as the whole file at path in the same way as a synthesised file (for the text
// files that go with one: recipes, tables). True only when the file at the path is then complete.
bool WriteFileWhole(const std::string& path, const void* bytes, size_t count, const SynthFileOptions& options = {});

// The system's error number (errno) of the step that failed last in writing a file on this thread:
// ENOSPC for a full disk, EFBIG past the process's file size limit, EROFS, EACCES, ...; 0 when no
// step has failed since that file was begun (its path refused before anything was made).
int LastSynthWriteError();
// Keeps error as that number, for a step of making a file's samples that fails outside the writer
// (the short-time synthesis's held samples on their way to the file).
void NoteSynthWriteError(int error);

// Flushes a folder to the disk, so that the names placed in it survive a crash. Best effort: a
// folder that cannot be opened or flushed is left as it is.
void FlushFolder(const std::string& folder);

// Test seam: the steps of writing a synthesised file that can be made to fail.
//   CreateUnnamed  creating the temporary without a name; a failure falls back to a named one,
//                  as on a file system without O_TMPFILE
//   CreateTemp     creating the temporary at all (after the above)
//   Write          one positioned write
//   Flush          flushing the complete file to the disk
//   Link           giving the complete unnamed temporary its name (unnamed temporaries only)
//   Close, Rename  closing the temporary, moving it over the destination (without replacing:
//                  linking a named temporary to the destination)
//   FlushFolder    one flush of a folder by FlushFolder: the destination's after the move, or a
//                  caller's own (its failure is not reported: the file is complete in place by then)
enum class SynthStep { CreateTemp, Write, Flush, Close, Rename, CreateUnnamed, Link, FlushFolder };
// When set, the hook is asked before each step (Write: once per write call, counted from 0 within
// one file; WriteFileWhole asks once before its one write) and a true answer makes that step fail as an I/O error would. Pass {} to remove it.
using SynthFaultHook = std::function<bool(SynthStep step, int nCall)>;
void SetSynthFaultHookForTesting(SynthFaultHook hook);
