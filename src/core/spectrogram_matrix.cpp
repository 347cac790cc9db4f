#include "core/spectrogram_matrix.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <locale>

std::optional<SpectrogramMatrixFormat> SpectrogramMatrixFormatOf(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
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
        // Version 1.0: magic, version, header length, and the header padded with spaces to a
        // multiple of 64 bytes, ending in "\n".
        std::string header = "{'descr': '<f4', 'fortran_order': False, 'shape': (" + std::to_string(layout.nFrames) +
                             ", " + std::to_string(layout.geometry.Bins()) + "), }";
        const size_t total = 10 + header.size() + 1;
        header.append((64 - total % 64) % 64, ' ');
        header += '\n';
        content.assign("\x93NUMPY\x01\x00", 8);
        content += static_cast<char>(header.size() & 0xFF);
        content += static_cast<char>(header.size() >> 8);
        content += header;
        content.reserve(content.size() +
                        static_cast<size_t>(layout.nFrames) * static_cast<size_t>(layout.geometry.Bins()) * 4);
    } else {
        // Numbers as C writes them, whatever locale the program runs in.
        text.imbue(std::locale::classic());
        text << "time_s";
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
        for (size_t i = 0; i < n; ++i) {
            const float level = LevelDb(block.power[i]);
            uint32_t bits;
            std::memcpy(&bits, &level, 4);
            const char le[4] = {static_cast<char>(bits), static_cast<char>(bits >> 8), static_cast<char>(bits >> 16),
                                static_cast<char>(bits >> 24)};
            content.append(le, 4);
        }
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
            return !progress || progress(done, frames);
        });
    content = outcome.status == SpectrogramStatus::Done ? writer.Take() : std::string();
    return outcome;
}
