/*
 * Chooses a file format from a name's extension and assembles the matrix file in memory. Start
 * writes the header from the layout, Add appends each block's levels in dB, and Take hands over
 * the content. WriteSpectrogramMatrix connects these to RunSpectrogram's start and sink callbacks
 * and keeps the content only when the analysis finishes.
 */
#include "core/spectrogram_matrix.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <locale>

#include "core/npy_file.h"

std::optional<SpectrogramMatrixFormat> SpectrogramMatrixFormatOf(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    // extension() keeps the dot, so "a.NPY" gives ".npy" after lowering. The cast to unsigned char
    // keeps tolower defined for bytes above 127.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".npy")
        return SpectrogramMatrixFormat::Npy;
    if (ext == ".csv")
        return SpectrogramMatrixFormat::Csv;
    return std::nullopt;
}

void SpectrogramMatrixWriter::Start(const SpectrogramLayout& layout_)
{
    layout = layout_;
    if (format == SpectrogramMatrixFormat::Npy) {
        // "<f4" is numpy's little-endian float32, and space is reserved for 4 bytes per value.
        content = NpyHeader("<f4", {layout.nFrames, layout.geometry.Bins()});
        content.reserve(content.size() +
                        static_cast<size_t>(layout.nFrames) * static_cast<size_t>(layout.geometry.Bins()) * 4);
    } else {
        // Numbers as C writes them, whatever locale the program runs in.
        text.imbue(std::locale::classic());
        text << "time_s";
        // Nine significant digits for every frequency, time and level written.
        text.precision(9);
        for (int k = 0; k < layout.geometry.Bins(); ++k)
            text << "," << layout.BinFrequency(k);
        text << "\n";
    }
}

void SpectrogramMatrixWriter::Add(const SpectrogramBlock& block)
{
    if (format == SpectrogramMatrixFormat::Npy) {
        const size_t n = static_cast<size_t>(block.nFrames) * static_cast<size_t>(block.bins);
        for (size_t i = 0; i < n; ++i)
            AppendLittleEndian(content, LevelDb(block.power[i]));
        return;
    }
    for (int i = 0; i < block.nFrames; ++i) {
        text << layout.FrameTime(block.firstFrame + i);
        const float* row = block.power + static_cast<size_t>(i) * static_cast<size_t>(block.bins);
        for (int k = 0; k < block.bins; ++k)
            text << "," << LevelDb(row[k]);
        text << "\n";
    }
}

std::string SpectrogramMatrixWriter::Take()
{
    std::string whole = format == SpectrogramMatrixFormat::Npy ? std::move(content) : text.str();
    // A moved-from string is valid but unspecified, so it is cleared; both buffers end empty
    // whatever the format.
    content.clear();
    text.str(std::string());
    return whole;
}

SpectrogramOutcome WriteSpectrogramMatrix(const std::string& path, const SpectrogramSettings& settings, int nThreads,
                                          SpectrogramMatrixFormat format, std::string& content,
                                          const std::function<bool(int64_t done, int64_t total)>& progress)
{
    SpectrogramMatrixWriter writer(format);
    int64_t frames = 0, done = 0;
    const SpectrogramOutcome outcome = RunSpectrogram(
        path, settings, nThreads,
        [&](const SpectrogramLayout& layout) {
            frames = layout.nFrames;
            writer.Start(layout);
            return true;
        },
        [&](const SpectrogramBlock& block) {
            writer.Add(block);
            done += block.nFrames;
            // A false from progress cancels the analysis; the status is then Cancelled and content
            // comes back empty.
            return !progress || progress(done, frames);
        });
    content = outcome.status == SpectrogramStatus::Done ? writer.Take() : std::string();
    return outcome;
}
