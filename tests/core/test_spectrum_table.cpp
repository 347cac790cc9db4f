// The spectrum table: every number reads back to its bits, in C++ and in the readers people use
// (numpy.genfromtxt with names=True, pandas.read_csv, both as they come); the JSON form and the
// sidecar say what the table is of; the two files are written crash-safe, the sidecar first.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/number_text.h"
#include "core/recipe.h"
#include "core/spectrum_table.h"
#include "support_wav.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Bins that reach the corners of the number texts: the largest bin, a float with all nine digits,
// an amplitude 0 (no level), the smallest subnormal, a bin above the largest (as after a
// synthesis), a NaN, and phases of both signs and of many digits.
const std::vector<SpectrumBin> kBins = {
    {1000.0f, 0.0f},         {0.1234567f, -1.5f}, {0.0f, 2.25f}, {1e-45f, -3.14159274f},
    {3.4028235e38f, 1e-30f}, {kNaN, -7.123456e-5f}, {999.99994f, 40.0f}, {2.5f, -0.0f},
};
constexpr uint32_t kRate = 44100;
constexpr int kN = 16; // eight bins: 2756.25 Hz apart

SpectrumTableSource Source(const std::string& path = "/sounds/a b,c.wav")
{
    return SpectrumTableSource{path, 4410, SpectrumView{kN, kRate, kBins.data(), {1000.0f, 40.0f, -3.14159274f}}};
}

// The level as the table defines it: double precision, from the float amplitude.
double Level(float a) { return 20.0 * std::log10(static_cast<double>(a) / 1000.0); }

uint64_t DoubleBits(double v)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Equal bits, or both NaN (a reader may give any NaN).
::testing::AssertionResult SameFloat(float got, float want)
{
    if (std::isnan(want) ? std::isnan(got) : FloatBits(got) == FloatBits(want))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << FloatText(got) << " instead of " << FloatText(want);
}
::testing::AssertionResult SameDouble(double got, double want)
{
    if (std::isnan(want) ? std::isnan(got) : DoubleBits(got) == DoubleBits(want))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << DoubleText(got) << " instead of " << DoubleText(want);
}

std::vector<std::string> Split(const std::string& line, char sep)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string f; std::getline(in, f, sep);)
        fields.push_back(f);
    return fields;
}

TEST(SpectrumTable, CsvIsAHeaderAndOneRowPerBinEachNumberReadingBackToItsBits)
{
    const std::string csv = SpectrumTableCsv(Source());
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "bin,frequency_hz,amplitude,amplitude_db,phase_rad");
    size_t k = 0;
    for (; std::getline(in, line); ++k) {
        const std::vector<std::string> f = Split(line, ',');
        ASSERT_EQ(f.size(), 5u) << line; // a decimal comma would add fields
        ASSERT_LT(k, kBins.size());
        EXPECT_EQ(f[0], std::to_string(k));
        EXPECT_TRUE(SameDouble(std::strtod(f[1].c_str(), nullptr), k * 44100.0 / 16)) << line;
        EXPECT_TRUE(SameFloat(std::strtof(f[2].c_str(), nullptr), kBins[k].fAmplitude)) << line;
        EXPECT_TRUE(SameDouble(std::strtod(f[3].c_str(), nullptr), Level(kBins[k].fAmplitude))) << line;
        EXPECT_TRUE(SameFloat(std::strtof(f[4].c_str(), nullptr), kBins[k].fPhase)) << line;
    }
    EXPECT_EQ(k, kBins.size());
    EXPECT_EQ(csv.back(), '\n');
    // The texts a reader meets at the corners.
    EXPECT_NE(csv.find("\n0,0,1000,0,0\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n2,5512.5,0,-inf,2.25\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n5,13781.25,nan,nan,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n7,19293.75,2.5," + DoubleText(Level(2.5f)) + ",-0\n"), std::string::npos) << csv;
}

TEST(SpectrumTable, ATableWithoutBinsIsItsHeader)
{
    SpectrumTableSource source = Source("");
    source.view.bins = nullptr;
    EXPECT_EQ(SpectrumTableCsv(source), "bin,frequency_hz,amplitude,amplitude_db,phase_rad\n");
    const auto j = nlohmann::json::parse(SpectrumTableJson(source));
    EXPECT_TRUE(j["file"].is_null());
    EXPECT_EQ(j["amplitude_db"], nlohmann::json::array());
}

// Runs python with the code given on its standard input; its standard output, or "" on failure.
std::string RunPython(const std::string& code)
{
    TempDir dir;
    const std::string script = dir.File("read.py"), out = dir.File("out.txt");
    std::ofstream(script) << code;
    const std::string command = "/usr/bin/python3 '" + script + "' > '" + out + "'";
    if (std::system(command.c_str()) != 0)
        return {};
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The readers as people call them, each writing per row: bin, then the bits of frequency and
// level as doubles and of amplitude and phase as floats (as read, narrowed), or "nan".
TEST(SpectrumTable, NumpyAndPandasReadTheCsvAsItComesToTheSameBits)
{
    TempDir dir;
    const std::string path = dir.File("s.csv");
    std::ofstream(path, std::ios::binary) << SpectrumTableCsv(Source());
    const std::string code = R"(
import numpy, pandas
def row(b, hz, a, db, ph):
    d = lambda v: 'nan' if numpy.isnan(v) else '%016x' % numpy.float64(v).view(numpy.uint64)
    f = lambda v: 'nan' if numpy.isnan(v) else '%08x' % numpy.float32(v).view(numpy.uint32)
    print(int(b), d(hz), f(a), d(db), f(ph))
t = numpy.genfromtxt(')" + path + R"(', delimiter=',', names=True)
print('numpy', ','.join(t.dtype.names), t.dtype[0])
for r in t:
    row(*r)
p = pandas.read_csv(')" + path + R"(')
print('pandas', ','.join(p.columns), p.dtypes.iloc[3])
for r in p.itertuples(index=False):
    row(*r)
)";
    const std::string out = RunPython(code);
    ASSERT_FALSE(out.empty()) << "python3 with numpy and pandas did not run";
    auto hex = [](uint64_t v, int digits) {
        char text[20];
        std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(v));
        return std::string(text);
    };
    auto d = [&](double v) { return std::isnan(v) ? std::string("nan") : hex(DoubleBits(v), 16); };
    auto f = [&](float v) { return std::isnan(v) ? std::string("nan") : hex(FloatBits(v), 8); };
    std::string rows;
    for (size_t k = 0; k < kBins.size(); ++k)
        rows += std::to_string(k) + " " + d(k * 44100.0 / 16) + " " + f(kBins[k].fAmplitude) + " " +
                d(Level(kBins[k].fAmplitude)) + " " + f(kBins[k].fPhase) + "\n";
    EXPECT_EQ(out, "numpy bin,frequency_hz,amplitude,amplitude_db,phase_rad float64\n" + rows +
                       "pandas bin,frequency_hz,amplitude,amplitude_db,phase_rad float64\n" + rows);
}

TEST(SpectrumTable, JsonHoldsWhatTheTableIsOfAndTheColumnsWithNullForNoNumber)
{
    const SpectrumTableSource source = Source();
    const auto j = nlohmann::json::parse(SpectrumTableJson(source));
    EXPECT_EQ(j["version"], ProgramVersion());
    EXPECT_EQ(j["file"], "/sounds/a b,c.wav");
    EXPECT_EQ(j["position"], 4410);
    EXPECT_EQ(j["n"], 16);
    EXPECT_EQ(j["rate"], 44100);
    EXPECT_TRUE(SameFloat(j["max_amplitude"].get<float>(), 1000.0f));
    EXPECT_TRUE(SameFloat(j["max_phase"].get<float>(), 40.0f));
    EXPECT_TRUE(SameFloat(j["min_phase"].get<float>(), -3.14159274f));
    for (const char* column : {"bin", "frequency_hz", "amplitude", "amplitude_db", "phase_rad"})
        ASSERT_EQ(j[column].size(), kBins.size()) << column;
    for (size_t k = 0; k < kBins.size(); ++k) {
        const float a = kBins[k].fAmplitude;
        EXPECT_EQ(j["bin"][k], k);
        EXPECT_TRUE(SameDouble(j["frequency_hz"][k].get<double>(), k * 44100.0 / 16));
        EXPECT_EQ(j["amplitude"][k].is_null(), std::isnan(a)) << k;
        EXPECT_EQ(j["amplitude_db"][k].is_null(), !std::isfinite(Level(a))) << k;
        if (!std::isnan(a)) {
            EXPECT_TRUE(SameFloat(j["amplitude"][k].get<float>(), a)) << k;
        }
        if (std::isfinite(Level(a))) {
            EXPECT_TRUE(SameDouble(j["amplitude_db"][k].get<double>(), Level(a))) << k;
        }
        EXPECT_TRUE(SameFloat(j["phase_rad"][k].get<float>(), kBins[k].fPhase)) << k;
    }
    // The sidecar is the same object without the columns.
    nlohmann::json metadata = j;
    for (const char* column : {"bin", "frequency_hz", "amplitude", "amplitude_db", "phase_rad"})
        metadata.erase(column);
    EXPECT_EQ(nlohmann::json::parse(SpectrumTableSidecar(source)), metadata);
    EXPECT_EQ(SpectrumSidecarPath("out/s.csv"), "out/s.csv.json");
}

// ---- the two files ------------------------------------------------------------------------------

struct FaultHookScope {
    explicit FaultHookScope(SynthFaultHook hook) { SetSynthFaultHookForTesting(std::move(hook)); }
    ~FaultHookScope() { SetSynthFaultHookForTesting({}); }
};

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("(none)");
}

struct WriteCase {
    const char* name;
    bool bReplace;
    bool bOldTable, bOldSidecar; // files at the two names before
    int nFailingWrite;           // the write that fails (0: sidecar, 1: table), -1: none
    const char* failed;          // the path returned: "", "table" or "sidecar"
    const char* table;           // what stands at each name after: "new", "old" or "(none)"
    const char* sidecar;
};
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class SpectrumFiles : public ::testing::TestWithParam<WriteCase> {};

TEST_P(SpectrumFiles, TheSidecarComesFirstAndNoTableStandsWithoutIt)
{
    const WriteCase& c = GetParam();
    TempDir dir;
    const std::string table = dir.File("s.csv"), sidecar = dir.File("s.csv.json");
    if (c.bOldTable)
        std::ofstream(table) << "old";
    if (c.bOldSidecar)
        std::ofstream(sidecar) << "old";
    const std::string csvText = SpectrumTableCsv(Source()), sidecarText = SpectrumTableSidecar(Source());
    int nWrites = 0;
    FaultHookScope hook([&](SynthStep step, int) { return step == SynthStep::Write && nWrites++ == c.nFailingWrite; });
    const std::string failed =
        WriteSpectrumCsvFiles(table, csvText, sidecarText, SynthFileOptions{FolderFlush::AfterRename, c.bReplace});
    EXPECT_EQ(failed, std::string(c.failed) == "table" ? table : std::string(c.failed) == "sidecar" ? sidecar : "");
    auto state = [](const std::string& got, const std::string& fresh) {
        return got == fresh ? std::string("new") : got;
    };
    EXPECT_EQ(state(Read(table), csvText), c.table);
    EXPECT_EQ(state(Read(sidecar), sidecarText), c.sidecar);
    const size_t nExpected = (std::string(c.table) != "(none)") + (std::string(c.sidecar) != "(none)");
    EXPECT_EQ(dir.Entries().size(), nExpected) << "no temporary left";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpectrumFiles,
    ::testing::Values(WriteCase{"BothNew", false, false, false, -1, "", "new", "new"},
                      WriteCase{"BothReplaced", true, true, true, -1, "", "new", "new"},
                      WriteCase{"SidecarStandsInTheWay", false, false, true, -1, "sidecar", "(none)", "old"},
                      WriteCase{"TableStandsInTheWay", false, true, false, -1, "table", "old", "(none)"},
                      WriteCase{"SidecarFails", true, true, true, 0, "sidecar", "old", "old"},
                      WriteCase{"NewTableFails", false, false, false, 1, "table", "(none)", "(none)"},
                      WriteCase{"ReplacingTableFails", true, true, true, 1, "table", "old", "new"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
