// The spectrum of one analysis window as a table for other programs: the one writer behind the
// viewer's CSV export and trevask-cli's spectrum command, so both give the same bytes for the same
// window.
//
// CSV: a header row and one row per bin k = 0 .. N/2-1, lines ending in "\n", nothing else, so
// that numpy.genfromtxt(f, delimiter=",", names=True), pandas.read_csv and spreadsheets read it as
// it stands:
//   bin,frequency_hz,amplitude,amplitude_db,phase_rad
//   bin           k
//   frequency_hz  k * rate / N, in double precision (0 without a rate)
//   amplitude     |X[k]| of the unnormalised transform (single precision, as analysed)
//   amplitude_db  20 * log10(amplitude / max_amplitude) in double precision: 0 for the largest
//                 bin, "-inf" for an amplitude of 0, "nan" for a NaN amplitude
//   phase_rad     the unwrapped phase in radians (single precision, as analysed)
// Every number is the shortest text, with a point as decimal separator, that reads back to the
// same bits (core/number_text.h): amplitude and phase as floats, frequency and level as doubles.
//
// What the table is of goes where those readers do not look: a JSON sidecar beside a CSV file
// (SpectrumSidecarPath), with the program's version, the file, the window's first frame, N, the
// rate and the extremes:
//   {"version": "1.0.0", "file": "chirp.wav", "position": 22050, "n": 1024, "rate": 22050,
//    "max_amplitude": 7494935, "max_phase": 6.2805786, "min_phase": -1.3313248}
// ("file" is null when no file is shown).
//
// For numpy (core/npy_file.h), the same numbers as float64 (every float of the CSV converts
// exactly): .npy, one 2-D array of shape (N/2, 3) whose columns are frequency_hz, amplitude and
// phase_rad (row k is bin k); .npz, a zip of frequency.npy, amplitude.npy and phase.npy, three 1-D
// arrays of N/2 values, stored without compression. Neither has a sidecar. The JSON form of the table holds the same fields
// followed by one array per column under the CSV's names, with null for a level or number that
// has none (-inf, nan), and negative zero written "-0.0" (JSON readers take "-0" for the integer
// 0).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/spectrum.h"
#include "sound/synth_writer.h"

// A table's contents: the spectrum and what it is of.
struct SpectrumTableSource {
    std::string path;  // the sound file analysed; "" for none
    int32_t nPos = 0;  // the first frame of the window
    SpectrumView view; // N, rate, bins (null: a table without rows) and extremes
};

// Level in dB of amplitude relative to maxAmplitude, in double precision: -inf for 0.
double SpectrumLevelDB(float amplitude, float maxAmplitude);

// The forms of a table, and the one a file name asks for by its extension in any case (.csv, .json,
// .npy, .npz; CSV for any other); nothing from a word that names none of them.
enum class SpectrumTableFormat { Csv, Json, Npy, Npz };
SpectrumTableFormat SpectrumTableFormatOfPath(const std::string& path);
std::optional<SpectrumTableFormat> SpectrumTableFormatOfWord(const std::string& word);
// The words SpectrumTableFormatOfWord takes (also the file extensions), in the order of the enum.
const std::vector<std::string>& SpectrumTableFormatWords();
// Whether the form is written with a sidecar beside its file (CSV only).
inline bool HasSpectrumSidecar(SpectrumTableFormat format) { return format == SpectrumTableFormat::Csv; }

std::string SpectrumTableCsv(const SpectrumTableSource& source);
std::string SpectrumTableJson(const SpectrumTableSource& source);
std::string SpectrumTableNpy(const SpectrumTableSource& source);
std::string SpectrumTableNpz(const SpectrumTableSource& source);
// The table in the given form.
std::string SpectrumTableBytes(const SpectrumTableSource& source, SpectrumTableFormat format);
// The sidecar of a CSV table: the JSON form's fields without the columns.
std::string SpectrumTableSidecar(const SpectrumTableSource& source);
// Where the sidecar of the CSV file at csvPath goes: csvPath + ".json" ("s.csv" -> "s.csv.json").
std::string SpectrumSidecarPath(const std::string& csvPath);

// Writes the CSV table csv (SpectrumTableCsv of a source) to csvPath and its sidecar (the
// SpectrumTableSidecar of the same source) beside it, each through the crash-safe writer
// (WriteFileWhole of sound/synth_writer.h, with options): complete at its name or not there. The
// sidecar is written first, so a table never stands without the sidecar that describes it; when
// the table then fails and options.bReplace is false, the new sidecar is removed again. Returns
// the path that could not be written, or "" when both were.
std::string WriteSpectrumCsvFiles(const std::string& csvPath, const std::string& csv, const std::string& sidecar,
                                  const SynthFileOptions& options);
