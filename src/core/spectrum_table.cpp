/*
 * Turns one window's spectrum into bytes in four forms. CSV and JSON are built as text cell by
 * cell through Cell; for JSON, non-finite numbers become null and negative zero becomes "-0.0".
 * The numpy forms gather float64 columns through ColumnsOf and hand them to NpyFloat64 and
 * StoredZip. Format words map to the enum by their index in SpectrumTableFormatWords, so that list
 * and the enum must keep the same order. WriteSpectrumCsvFiles writes the sidecar before the CSV
 * and returns the path it failed on.
 */
#include "core/spectrum_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "core/json_reading.h"
#include "core/npy_file.h"
#include "core/number_text.h"
#include "core/recipe.h"

namespace {

// The columns in their order, as the CSV header and the JSON arrays name them.
constexpr const char* kColumns[] = {"bin", "frequency_hz", "amplitude", "amplitude_db", "phase_rad"};
// Must equal the number of names in kColumns, and Cell's switch follows the same column order.
constexpr int kColumnCount = 5;

// A table without bins has no rows, and a negative bin count is taken as zero.
int RowCount(const SpectrumTableSource& s) { return s.view.bins ? std::max(0, s.view.BinCount()) : 0; }

// A number of the JSON form: JSON has no infinity or NaN, so such a number is null; and since
// JSON readers take "-0" for the integer 0, negative zero is "-0.0".
template <typename T>
std::string JsonNumber(T value, std::string (*text)(T))
{
    if (!std::isfinite(value))
        return "null";
    // Only a zero with its sign bit set matches, so −0.0f gives "-0.0" while +0 goes through text
    // as usual.
    return value == 0 && std::signbit(value) ? "-0.0" : text(value);
}

// Column c of row k as text.
std::string Cell(const SpectrumTableSource& s, int k, int c, bool bJson)
{
    // Rows are read from bins[k] for every column, so k must be below RowCount.
    const SpectrumBin& bin = s.view.bins[k];
    // Generic, so one lambda serves both the float and the double columns with the matching text
    // function.
    auto number = [bJson](auto value, auto text) { return bJson ? JsonNumber(value, text) : text(value); };
    switch (c) {
    case 0:
        return std::to_string(k);
    case 1:
        return number(s.view.BinFrequency(k), DoubleText);
    case 2:
        return number(bin.fAmplitude, FloatText);
    case 3:
        // Relative to the window's largest amplitude: half of it gives about −6.02 dB, and an
        // amplitude of 0 gives −inf, written "-inf" in CSV and null in JSON.
        return number(SpectrumLevelDB(bin.fAmplitude, s.view.extremes.fMaxAmplitude), DoubleText);
    default:
        return number(bin.fPhase, FloatText);
    }
}

// The fields that say what the table is of, one per line, indented for a top-level object; the
// last line without its comma and line break.
std::string MetadataFields(const SpectrumTableSource& s)
{
    const SpectrumExtremes& e = s.view.extremes;
    std::string text;
    text += "  \"version\": " + JsonText(ProgramVersion()) + ",\n";
    text += "  \"file\": " + (s.path.empty() ? std::string("null") : JsonText(s.path)) + ",\n";
    text += "  \"position\": " + std::to_string(s.nPos) + ",\n";
    text += "  \"n\": " + std::to_string(s.view.N) + ",\n";
    text += "  \"rate\": " + std::to_string(s.view.nRate) + ",\n";
    text += "  \"max_amplitude\": " + JsonNumber(e.fMaxAmplitude, FloatText) + ",\n";
    text += "  \"max_phase\": " + JsonNumber(e.fMaxPhase, FloatText) + ",\n";
    // The last field has no comma or line break, so the JSON form can append ",\n" and the sidecar
    // "\n".
    text += "  \"min_phase\": " + JsonNumber(e.fMinPhase, FloatText);
    return text;
}

} // namespace

double SpectrumLevelDB(float amplitude, float maxAmplitude)
{
    return 20.0 * std::log10(static_cast<double>(amplitude) / static_cast<double>(maxAmplitude));
}

std::string SpectrumTableCsv(const SpectrumTableSource& source)
{
    const int nRows = RowCount(source);
    std::string text;
    // Only a capacity guess of about 64 bytes per row; the text grows beyond it if needed.
    text.reserve(64 + static_cast<size_t>(nRows) * 64);
    for (int c = 0; c < kColumnCount; ++c)
        text += std::string(c ? "," : "") + kColumns[c];
    text += '\n';
    for (int k = 0; k < nRows; ++k) {
        for (int c = 0; c < kColumnCount; ++c) {
            if (c)
                text += ',';
            text += Cell(source, k, c, false);
        }
        text += '\n';
    }
    return text;
}

std::string SpectrumTableJson(const SpectrumTableSource& source)
{
    const int nRows = RowCount(source);
    std::string text;
    text.reserve(512 + static_cast<size_t>(nRows) * 64);
    text += "{\n" + MetadataFields(source) + ",\n";
    for (int c = 0; c < kColumnCount; ++c) {
        text += std::string("  \"") + kColumns[c] + "\": [";
        for (int k = 0; k < nRows; ++k)
            text += (k ? "," : "") + Cell(source, k, c, true);
        text += c + 1 < kColumnCount ? "],\n" : "]\n";
    }
    text += "}\n";
    return text;
}

SpectrumTableFormat SpectrumTableFormatOfPath(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The extension is lowercased and its dot dropped, so "s.NPZ" gives Npz; no extension or an
    // unknown one falls back to CSV.
    return SpectrumTableFormatOfWord(ext.empty() ? std::string() : ext.substr(1)).value_or(SpectrumTableFormat::Csv);
}

const std::vector<std::string>& SpectrumTableFormatWords()
{
    static const std::vector<std::string> words = {"csv", "json", "npy", "npz"};
    return words;
}

std::optional<SpectrumTableFormat> SpectrumTableFormatOfWord(const std::string& word)
{
    const std::vector<std::string>& words = SpectrumTableFormatWords();
    for (size_t i = 0; i < words.size(); ++i)
        if (word == words[i])
            return static_cast<SpectrumTableFormat>(i);
    return std::nullopt;
}

namespace {

// The columns of the numpy forms, bin by bin, as float64.
struct NumpyColumns {
    std::vector<double> frequency, amplitude, phase;
};

NumpyColumns ColumnsOf(const SpectrumTableSource& s)
{
    NumpyColumns columns;
    for (int k = 0; k < RowCount(s); ++k) {
        columns.frequency.push_back(s.view.BinFrequency(k));
        columns.amplitude.push_back(s.view.bins[k].fAmplitude);
        columns.phase.push_back(s.view.bins[k].fPhase);
    }
    return columns;
}

} // namespace

std::string SpectrumTableNpy(const SpectrumTableSource& source)
{
    const NumpyColumns columns = ColumnsOf(source);
    const size_t nRows = columns.frequency.size();
    std::vector<double> rows;
    rows.reserve(nRows * 3);
    for (size_t k = 0; k < nRows; ++k)
        rows.insert(rows.end(), {columns.frequency[k], columns.amplitude[k], columns.phase[k]});
    return NpyFloat64(rows, {static_cast<int64_t>(nRows), 3});
}

std::string SpectrumTableNpz(const SpectrumTableSource& source)
{
    const NumpyColumns columns = ColumnsOf(source);
    const std::vector<int64_t> shape = {static_cast<int64_t>(columns.frequency.size())};
    return StoredZip({{"frequency.npy", NpyFloat64(columns.frequency, shape)},
                      {"amplitude.npy", NpyFloat64(columns.amplitude, shape)},
                      {"phase.npy", NpyFloat64(columns.phase, shape)}});
}

std::string SpectrumTableBytes(const SpectrumTableSource& source, SpectrumTableFormat format)
{
    switch (format) {
    case SpectrumTableFormat::Json:
        return SpectrumTableJson(source);
    case SpectrumTableFormat::Npy:
        return SpectrumTableNpy(source);
    case SpectrumTableFormat::Npz:
        return SpectrumTableNpz(source);
    case SpectrumTableFormat::Csv:
        break;
    }
    // CSV, and any value the switch does not match, ends up here.
    return SpectrumTableCsv(source);
}

std::string SpectrumTableSidecar(const SpectrumTableSource& source)
{
    return "{\n" + MetadataFields(source) + "\n}\n";
}

std::string SpectrumSidecarPath(const std::string& csvPath) { return csvPath + ".json"; }

std::string WriteSpectrumCsvFiles(const std::string& csvPath, const std::string& csv, const std::string& sidecar,
                                  const SynthFileOptions& options)
{
    const std::string sidecarPath = SpectrumSidecarPath(csvPath);
    // The sidecar goes first; if it fails, nothing is written for the table itself.
    if (!WriteFileWhole(sidecarPath, sidecar.data(), sidecar.size(), options))
        return sidecarPath;
    if (!WriteFileWhole(csvPath, csv.data(), csv.size(), options)) {
        // Without replacing, the sidecar is the one just made: nothing else stood at its name.
        if (!options.bReplace)
            unlink(sidecarPath.c_str());
        return csvPath;
    }
    // An empty path means both files were written.
    return {};
}
