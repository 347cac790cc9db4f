// trevask-cli spectrum: the viewer's spectrum of one window, every float read back to its bits, and
// beside a CSV file its sidecar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "sound/analysed_wave.h"
#include "support_cli.h"
#include "core/number_text.h"

namespace {

// The reference values for one window: the bins below half the transform size, and the peak
// amplitude and phase extremes that the sidecar and the JSON table must repeat exactly.
struct Analysis {
    std::vector<SpectrumBin> bins;
    float fMax, fMaxPhase, fMinPhase;
};

// Analyse opens the file with the shared test engine set to size N, computes the spectrum at frame
// pos and copies the first N/2 bins (N = 1024 gives 512). The CLI output is compared against this
// copy. The size is set on the engine before the wave is built over it. EXPECT_TRUE is used rather
// than ASSERT_TRUE because gtest allows ASSERT_* only in functions returning void.
Analysis Analyse(const std::string& path, int32_t pos, int N)
{
    CXFFT& fft = CliTestEngine();
    fft.nSize = N;
    CAnalysedWave wave(&fft);
    EXPECT_TRUE(wave.Open(path));
    wave.ComputeSpectrum(pos);
    return {std::vector<SpectrumBin>(wave.Spectrum, wave.Spectrum + N / 2), wave.fMaxAmplitude, wave.fMaxPhase,
            wave.fMinPhase};
}

// strtof rounds the text to float once, so FloatBits of the result equals the stored float's bits
// only if the CLI printed a form that reads back to the same float.
float F(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

class SpectrumTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.File("a.wav");
        // 5000 mono frames at 22050 Hz. The bad-position test depends on this count: position 5000
        // is accepted and 5001 is refused.
        WriteWholeFile(path, Pcm16File(TestSamples(5000, 0.07, 0.9, 4), 1, 22050));
    }
    TempDir dir;
    std::string path;
};

TEST_F(SpectrumTest, CsvHoldsTheViewersSpectrumBitForBitAndItsSidecarWhatItIsOf)
{
    const int N = 1024;
    const std::string out = dir.File("s.csv");
    // The output goes to a file, so standard output must stay empty. The CSV and its .json sidecar
    // appear beside the input in the temporary folder.
    const CliRun run = RunCli({"spectrum", path, "--pos", "300", "--n", "1024", "-o", out});
    ASSERT_EQ(run.nStatus, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // The reference is computed in this process for the same position and size, independently of
    // the CLI run.
    const Analysis a = Analyse(path, 300, N);
    const Bytes bytes = ReadWholeFile(out);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "bin,frequency_hz,amplitude,amplitude_db,phase_rad");
    int k = 0;
    // k counts the data rows. It must match the bin column, and at the end it must equal N/2.
    for (; std::getline(in, line); ++k) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        // A plain split on commas is enough here, because no field of this table holds a comma or
        // a quote.
        for (std::string v; std::getline(fields, v, ',');)
            f.push_back(v);
        ASSERT_EQ(f.size(), 5u) << line;
        ASSERT_EQ(f[0], std::to_string(k));
        // The frequency must be exactly k * rate / N in double. For example, bin 3 at N = 1024
        // gives 3 * 22050 / 1024 = 64.599609375 Hz, which is exact in binary.
        EXPECT_EQ(std::strtod(f[1].c_str(), nullptr), k * 22050.0 / N);
        ASSERT_EQ(FloatBits(F(f[2])), FloatBits(a.bins[k].fAmplitude)) << "bin " << k;
        ASSERT_EQ(FloatBits(F(f[4])), FloatBits(a.bins[k].fPhase)) << "bin " << k;
        const double db = std::strtod(f[3].c_str(), nullptr);
        EXPECT_LE(db, 0.0);
        // The dB column is relative to the window's peak, so it is never above 0 and is 0 at the
        // peak bin. The test computes it in double from the float amplitude, and the CLI must
        // match that exactly.
        EXPECT_EQ(db, 20.0 * std::log10(static_cast<double>(a.bins[k].fAmplitude) / a.fMax));
    }
    EXPECT_EQ(k, N / 2);

    // The sidecar is named by appending .json to the table's name. It records what the table is
    // of: source, position, size, rate and the three extremes.
    const auto meta = nlohmann::json::parse(ReadWholeFile(out + ".json"));
    EXPECT_EQ(meta["file"], path);
    EXPECT_EQ(meta["position"], 300);
    EXPECT_EQ(meta["n"], 1024);
    EXPECT_EQ(meta["rate"], 22050);
    EXPECT_EQ(FloatBits(meta["max_amplitude"].get<float>()), FloatBits(a.fMax));
    EXPECT_EQ(FloatBits(meta["max_phase"].get<float>()), FloatBits(a.fMaxPhase));
    EXPECT_EQ(FloatBits(meta["min_phase"].get<float>()), FloatBits(a.fMinPhase));
    EXPECT_FALSE(meta.contains("amplitude")) << "the columns are in the table only";

    // On standard output the same table alone, and no sidecar anywhere.
    const CliRun piped = RunCli({"spectrum", path, "--pos", "300", "--n", "1024"}, dir.Path().string());
    ASSERT_EQ(piped.nStatus, 0) << piped.err;
    // Standard output must carry byte for byte what the -o run wrote to s.csv.
    EXPECT_EQ(piped.out, std::string(bytes.begin(), bytes.end()));
    // The folder must hold exactly the three files from the first run, so the piped run wrote no
    // sidecar.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.wav", "s.csv", "s.csv.json"}));
}

TEST_F(SpectrumTest, JsonToAFileHoldsTheSameValues)
{
    const std::string out = dir.File("s.json");
    const CliRun run = RunCli({"spectrum", path, "--n", "64", "-o", out});
    ASSERT_EQ(run.nStatus, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const auto j = nlohmann::json::parse(ReadWholeFile(out));
    const Analysis a = Analyse(path, 0, 64);
    ASSERT_EQ(j["amplitude"].size(), 32u);
    for (int k = 0; k < 32; ++k) {
        EXPECT_EQ(FloatBits(j["amplitude"][k].get<float>()), FloatBits(a.bins[k].fAmplitude));
        EXPECT_EQ(FloatBits(j["phase_rad"][k].get<float>()), FloatBits(a.bins[k].fPhase));
    }
    EXPECT_EQ(FloatBits(j["max_amplitude"].get<float>()), FloatBits(a.fMax));
    EXPECT_EQ(j["bin"][31], 31);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.wav", "s.json"})) << "the JSON table needs no sidecar";
}

TEST_F(SpectrumTest, SilenceHasNoLevelInJsonAndMinusInfinityInCsv)
{
    const std::string silent = dir.File("silent.wav");
    // The expected row below implies a default rate of 8000 Hz: bin 3 at N = 64 is 3 * 8000 / 64 =
    // 375 Hz.
    WriteWholeFile(silent, Pcm16File(std::vector<int16_t>(100, 0), 1));
    const CliRun json = RunCli({"spectrum", silent, "--n", "64", "--format", "json"});
    ASSERT_EQ(json.nStatus, 0) << json.err;
    const auto j = nlohmann::json::parse(json.out);
    // With every amplitude zero, the dB of a bin has no finite value. JSON writes null, while the
    // CSV writes -inf.
    EXPECT_TRUE(j["amplitude_db"][3].is_null());
    // The extremes of a silent window come out as ±1e-30 rather than zero.
    EXPECT_EQ(j["max_amplitude"].get<float>(), 1e-30f);
    EXPECT_EQ(j["min_phase"].get<float>(), -1e-30f);
    const CliRun csv = RunCli({"spectrum", silent, "--n", "64"});
    EXPECT_NE(csv.out.find("\n3,375,0,-inf,0\n"), std::string::npos) << csv.out.substr(0, 400);
}

TEST_F(SpectrumTest, AnExistingTableOrSidecarIsReplacedOnlyWithForce)
{
    const std::string out = dir.File("s.csv");
    // Each pass blocks with one file: first the table alone, then the sidecar alone. Both are
    // removed first, so each pass starts from a.wav and the single blocker.
    for (const std::string& blocker : {out, out + ".json"}) {
        std::filesystem::remove(out);
        std::filesystem::remove(out + ".json");
        WriteWholeFile(blocker, Bytes{'o', 'l', 'd'});
        const CliRun refused = RunCli({"spectrum", path, "--n", "64", "-o", out});
        EXPECT_EQ(refused.nStatus, 1);
        // Without a locale argument the message is in Russian. It names whichever file blocks, and
        // the old bytes must survive.
        EXPECT_EQ(refused.err, "Файл " + blocker + " уже существует; чтобы заменить его, добавьте --force.\n");
        EXPECT_EQ(ReadWholeFile(blocker), (Bytes{'o', 'l', 'd'}));
        // Two entries are a.wav and the blocker, so neither the other file nor a partial file was
        // written.
        EXPECT_EQ(dir.Entries().size(), 2u) << "nothing written beside " << blocker;
        const CliRun forced = RunCli({"spectrum", path, "--n", "64", "-o", out, "--force"});
        EXPECT_EQ(forced.nStatus, 0) << forced.err;
        EXPECT_GT(ReadWholeFile(out).size(), 1000u);
        EXPECT_EQ(nlohmann::json::parse(ReadWholeFile(out + ".json"))["n"], 64);
        // After the forced run, no temporary file is left beside the replaced files.
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.wav", "s.csv", "s.csv.json"})) << "no temporary left";
    }
}

TEST_F(SpectrumTest, BadValuesAreUsageErrorsAndABadPlaceIsAFailure)
{
    // Each of these argument lists must end with exit 2, the status for usage errors.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"spectrum", path, "--n", "100"}, {"spectrum", path, "--n", "64", "--format", "xml"},
             {"spectrum", path, "--n", "64", "--pos", "-1"}, {"spectrum", path}}) {
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.nStatus, 2) << args[2] << run.err;
    }
    // Passing en_US.UTF-8 selects the English message. A position past the last frame is a failure
    // (exit 1), not a usage error.
    const CliRun beyond = RunCli({"spectrum", path, "--n", "64", "--pos", "5001"}, {}, "en_US.UTF-8");
    EXPECT_EQ(beyond.nStatus, 1);
    EXPECT_EQ(beyond.err, "Position 5001 lies beyond the end of " + path + " (5000 frames).\n");
    // Position 5000, equal to the frame count, is still accepted.
    EXPECT_EQ(RunCli({"spectrum", path, "--n", "64", "--pos", "5000"}).nStatus, 0) << "the last slider position";
}

// ---- the forms for other programs: standard output, FILE@POS, numpy ---------------------------

std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// -o - gives exactly the bytes that -o FILE writes, and nothing else on either stream; the form
// comes from --format, or from FILE's extension in any case.
struct StreamCase {
    // Used only as the test's printed name.
    const char* name;
    // The output file name. Its extension, in any letter case, selects the form.
    const char* file;
    std::vector<std::string> format; // for -o -
    std::string start;               // how the form begins
    std::vector<std::string> entries;
};
// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class SpectrumStreamTest : public SpectrumTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(SpectrumStreamTest, DashWritesToStandardOutputTheBytesOfTheFile)
{
    const StreamCase& c = GetParam();
    // FILE@300 names the same window as --pos 300.
    const CliRun written = RunCli({"spectrum", path + "@300", "--n", "256", "-o", dir.File(c.file)});
    ASSERT_EQ(written.nStatus, 0) << written.err;
    EXPECT_EQ(written.out, "");
    const std::string bytes = AsText(ReadWholeFile(dir.File(c.file)));
    EXPECT_EQ(bytes.substr(0, c.start.size()), c.start);
    std::vector<std::string> args = {"spectrum", path + "@300", "--n", "256", "-o", "-"};
    args.insert(args.end(), c.format.begin(), c.format.end());
    // -o - sends the table to standard output. The CSV case passes no --format, so CSV is the form
    // chosen when none is given.
    const CliRun piped = RunCliPiped(args, "", dir.Path().string());
    ASSERT_EQ(piped.nStatus, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.out, bytes);
    // The expected entries hold no file named "-", and only the CSV written by name has a sidecar.
    EXPECT_EQ(dir.Entries(), c.entries) << "no file named - and no sidecar of the stream";
}

// The .npy case starts with the NumPy magic and version 1.0 bytes; the .npz case starts with a ZIP
// local file header.
INSTANTIATE_TEST_SUITE_P(
    Forms, SpectrumStreamTest,
    ::testing::Values(StreamCase{"Csv", "s.csv", {}, "bin,frequency_hz,", {"a.wav", "s.csv", "s.csv.json"}},
                      StreamCase{"JsonByUpperCaseExtension", "s.JSON", {"--format", "json"}, "{\n  \"version\"",
                                 {"a.wav", "s.JSON"}},
                      StreamCase{"Npy", "s.npy", {"--format", "npy"}, std::string("\x93NUMPY\x01\x00", 8),
                                 {"a.wav", "s.npy"}},
                      StreamCase{"NpzByMixedCaseExtension", "s.Npz", {"--format", "npz"}, "PK\x03\x04",
                                 {"a.wav", "s.Npz"}}),
    [](const auto& info) { return std::string(info.param.name); });

// FILE@POS and --pos name the same window; both for one file at once is a usage error.
TEST_F(SpectrumTest, AWindowIsNamedByFileAtPosOrByPosButNotBoth)
{
    const CliRun reference = RunCli({"spectrum", path, "--pos", "300", "--n", "64"});
    ASSERT_EQ(reference.nStatus, 0) << reference.err;
    struct Case {
        std::vector<std::string> window;
        int nStatus;
        std::string err;
    };
    // The message quotes the FILE@POS argument exactly as typed.
    const std::string twice = "command line error: The position of \"" + path + "@300\" is given twice: after @ and "
                              "by --pos; keep one.\nSee: trevask-cli --help\n";
    // @0 with --pos 300 is refused like @300. A position after @ counts as given even when it is
    // zero.
    const Case cases[] = {
        {{path + "@300"}, 0, ""},
        {{path, "--pos", "300"}, 0, ""},
        {{path + "@300", "--pos", "300"}, 2, twice},
        {{path + "@0", "--pos", "300"}, 2, "command line error: The position of \"" + path + "@0\" is given twice: "
                                           "after @ and by --pos; keep one.\nSee: trevask-cli --help\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"spectrum"};
        args.insert(args.end(), c.window.begin(), c.window.end());
        args.insert(args.end(), {"--n", "64"});
        const CliRun run = RunCli(args, {}, "en_US.UTF-8");
        EXPECT_EQ(run.nStatus, c.nStatus) << c.window.size();
        EXPECT_EQ(run.err, c.err);
        // The accepted forms print exactly the reference table. The refused forms print nothing.
        EXPECT_EQ(run.out, c.nStatus == 0 ? reference.out : "");
    }
}

// The numpy forms hold the CSV's numbers, and numpy computes them again from the samples: the phase
// from bin 0 by default, numpy's unwrap(angle(X)) with --absolute-phase. A window with a negative sum
// is where the two differ (by pi); with a positive sum they agree.
struct NumpyCase {
    const char* name;
    // Shifts the whole window's sum below or above zero, which decides whether bin 0's phase is 0
    // or pi.
    int nOffset; // added to every sample
    const char* sum;
};
void PrintTo(const NumpyCase& c, std::ostream* os) { *os << c.name; }

class SpectrumNumpyTest : public SpectrumTest, public ::testing::WithParamInterface<NumpyCase> {};

TEST_P(SpectrumNumpyTest, NumpyReadsTheCsvsNumbersAndComputesThemAgain)
{
    const NumpyCase& c = GetParam();
    std::vector<int16_t> samples = TestSamples(5000, 0.07, 0.9, 4);
    for (int16_t& v : samples)
        v = static_cast<int16_t>(std::clamp(v + c.nOffset, -32768, 32767));
    // Replaces the fixture's file in place, so the path and rate stay those of SetUp.
    WriteWholeFile(path, Pcm16File(samples, 1, 22050));
    const Bytes before = ReadWholeFile(path);
    for (const auto& [file, extra] : std::vector<std::pair<std::string, std::string>>{
             {"s.csv", ""}, {"s.npy", ""}, {"s.npz", ""}, {"abs.npy", "--absolute-phase"}}) {
        std::vector<std::string> args = {"spectrum", path + "@300", "--n", "1024", "-o", dir.File(file)};
        if (!extra.empty())
            args.push_back(extra);
        const CliRun run = RunCli(args);
        ASSERT_EQ(run.nStatus, 0) << file << ": " << run.err;
    }
    // Writing the four forms must not change the input file.
    EXPECT_EQ(ReadWholeFile(path), before);
    // The Python script receives the source, the position, the size and the four files. Its
    // combined output is captured so the test can compare it as text.
    const std::string command = std::string(TREVASK_PYTHON) + " " + TREVASK_CLI_TESTS_DIR "/numpy_forms.py " + path +
                                " 300 1024 " + dir.File("s.csv") + " " + dir.File("s.npy") + " " +
                                dir.File("s.npz") + " " + dir.File("abs.npy") + " > " + dir.File("numpy.txt") +
                                " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    // The script reports the sign of the window's sum, then "ok" once every check passes.
    EXPECT_EQ(AsText(ReadWholeFile(dir.File("numpy.txt"))), std::string("sum ") + c.sum + "\nok\n");
}

INSTANTIATE_TEST_SUITE_P(Sums, SpectrumNumpyTest,
                         ::testing::Values(NumpyCase{"NegativeSum", -4000, "negative"},
                                           NumpyCase{"PositiveSum", 4000, "positive"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
