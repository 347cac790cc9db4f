// The matrix of a spectrogram's levels (core/spectrogram.h) as a file: numpy's .npy (float32, frames
// x bins, row by row; core/npy_file.h) or CSV (a header of bin frequencies, then a row per frame
// starting with the time of its centre). Both front ends write it through this one writer, so the same sound and
// settings give the same bytes from either.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "core/spectrogram.h"

enum class SpectrogramMatrixFormat { Npy, Csv };

// The format a file name asks for by its extension (.npy or .csv, in any case); nothing for others.
std::optional<SpectrogramMatrixFormat> SpectrogramMatrixFormatOf(const std::string& path);

// Collects the blocks of one analysis, in frame order, into the file's content.
class SpectrogramMatrixWriter {
public:
    explicit SpectrogramMatrixWriter(SpectrogramMatrixFormat format) : format(format) {}
    // Before the first block: the header, from the layout.
    void Start(const SpectrogramLayout& layout);
    void Add(const SpectrogramBlock& block);
    // The whole content (after the last block); the writer is empty afterwards.
    std::string Take();

private:
    SpectrogramMatrixFormat format;
    SpectrogramLayout layout;
    std::string content;     // .npy
    std::ostringstream text; // .csv
};

// The content of the matrix file of the whole sound at path for these settings, on nThreads threads.
// progress (optional) hears the frames done and the frames in all after every block, and cancels
// when it returns false. The outcome's status says whether content is whole (Done).
SpectrogramOutcome WriteSpectrogramMatrix(const std::string& path, const SpectrogramSettings& settings, int nThreads,
                                          SpectrogramMatrixFormat format, std::string& content,
                                          const std::function<bool(int64_t done, int64_t total)>& progress = {});
