// trevask-cli spectrum: the viewer's spectrum of one window, every float read back to its bits, and
// beside a CSV file its sidecar.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "sound/analysed_wave.h"
#include "support_cli.h"
#include "core/number_text.h"

namespace {

struct Analysis {
    std::vector<SpectrumBin> bins;
    float fMax, fMaxPhase, fMinPhase;
};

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

float F(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

class SpectrumTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.File("a.wav");
        WriteWholeFile(path, Pcm16File(TestSamples(5000, 0.07, 0.9, 4), 1, 22050));
    }
    TempDir dir;
    std::string path;
};

TEST_F(SpectrumTest, CsvHoldsTheViewersSpectrumBitForBitAndItsSidecarWhatItIsOf)
{
    const int N = 1024;
    const std::string out = dir.File("s.csv");
    const CliRun run = RunCli({"spectrum", path, "--pos", "300", "--n", "1024", "-o", out});
    ASSERT_EQ(run.nStatus, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const Analysis a = Analyse(path, 300, N);
    const Bytes bytes = ReadWholeFile(out);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "bin,frequency_hz,amplitude,amplitude_db,phase_rad");
    int k = 0;
    for (; std::getline(in, line); ++k) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string v; std::getline(fields, v, ',');)
            f.push_back(v);
        ASSERT_EQ(f.size(), 5u) << line;
        ASSERT_EQ(f[0], std::to_string(k));
        EXPECT_EQ(std::strtod(f[1].c_str(), nullptr), k * 22050.0 / N);
        ASSERT_EQ(FloatBits(F(f[2])), FloatBits(a.bins[k].fAmplitude)) << "bin " << k;
        ASSERT_EQ(FloatBits(F(f[4])), FloatBits(a.bins[k].fPhase)) << "bin " << k;
        const double db = std::strtod(f[3].c_str(), nullptr);
        EXPECT_LE(db, 0.0);
        EXPECT_EQ(db, 20.0 * std::log10(static_cast<double>(a.bins[k].fAmplitude) / a.fMax));
    }
    EXPECT_EQ(k, N / 2);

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
    EXPECT_EQ(piped.out, std::string(bytes.begin(), bytes.end()));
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
    WriteWholeFile(silent, Pcm16File(std::vector<int16_t>(100, 0), 1));
    const CliRun json = RunCli({"spectrum", silent, "--n", "64", "--format", "json"});
    ASSERT_EQ(json.nStatus, 0) << json.err;
    const auto j = nlohmann::json::parse(json.out);
    EXPECT_TRUE(j["amplitude_db"][3].is_null());
    EXPECT_EQ(j["max_amplitude"].get<float>(), 1e-30f);
    EXPECT_EQ(j["min_phase"].get<float>(), -1e-30f);
    const CliRun csv = RunCli({"spectrum", silent, "--n", "64"});
    EXPECT_NE(csv.out.find("\n3,375,0,-inf,0\n"), std::string::npos) << csv.out.substr(0, 400);
}

TEST_F(SpectrumTest, AnExistingTableOrSidecarIsReplacedOnlyWithForce)
{
    const std::string out = dir.File("s.csv");
    for (const std::string& blocker : {out, out + ".json"}) {
        std::filesystem::remove(out);
        std::filesystem::remove(out + ".json");
        WriteWholeFile(blocker, Bytes{'o', 'l', 'd'});
        const CliRun refused = RunCli({"spectrum", path, "--n", "64", "-o", out});
        EXPECT_EQ(refused.nStatus, 1);
        EXPECT_EQ(refused.err, "Файл " + blocker + " уже существует; чтобы заменить его, добавьте --force.\n");
        EXPECT_EQ(ReadWholeFile(blocker), (Bytes{'o', 'l', 'd'}));
        EXPECT_EQ(dir.Entries().size(), 2u) << "nothing written beside " << blocker;
        const CliRun forced = RunCli({"spectrum", path, "--n", "64", "-o", out, "--force"});
        EXPECT_EQ(forced.nStatus, 0) << forced.err;
        EXPECT_GT(ReadWholeFile(out).size(), 1000u);
        EXPECT_EQ(nlohmann::json::parse(ReadWholeFile(out + ".json"))["n"], 64);
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.wav", "s.csv", "s.csv.json"})) << "no temporary left";
    }
}

TEST_F(SpectrumTest, BadValuesAreUsageErrorsAndABadPlaceIsAFailure)
{
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"spectrum", path, "--n", "100"}, {"spectrum", path, "--n", "64", "--format", "xml"},
             {"spectrum", path, "--n", "64", "--pos", "-1"}, {"spectrum", path}}) {
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.nStatus, 2) << args[2] << run.err;
    }
    const CliRun beyond = RunCli({"spectrum", path, "--n", "64", "--pos", "5001"}, {}, "en_US.UTF-8");
    EXPECT_EQ(beyond.nStatus, 1);
    EXPECT_EQ(beyond.err, "Position 5001 lies beyond the end of " + path + " (5000 frames).\n");
    EXPECT_EQ(RunCli({"spectrum", path, "--n", "64", "--pos", "5000"}).nStatus, 0) << "the last slider position";
}

} // namespace
