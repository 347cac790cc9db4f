// File names that are not UTF-8 (legal on Linux: a name is bytes) in every JSON text the program
// writes: each byte that is not UTF-8 is written as the escape \udc80..\udcff, the command succeeds,
// and a recipe so written is replayed from the same file names.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/json_reading.h"
#include "support_cli.h"

namespace fs = std::filesystem;

namespace {

const std::string kIn = "in\xe9.wav";   // Latin-1 "é": not UTF-8
const std::string kOut = "out\xff";     // a byte that is never UTF-8
const std::string kEscapedIn = "in\\udce9.wav";

struct ByteNameCase {
    const char* name;
    std::vector<std::string> args;
    std::string json;   // the file holding the JSON text ("" for standard output)
    std::string escaped; // what the JSON text holds for the name
    bool bReplay;       // the JSON text is a recipe, replayed afterwards
};
void PrintTo(const ByteNameCase& c, std::ostream* os) { *os << c.name; }

class ByteNameTest : public ::testing::TestWithParam<ByteNameCase> {};

TEST_P(ByteNameTest, IsEscapedAndFoundAgain)
{
    const ByteNameCase& c = GetParam();
    TempDir dir;
    WriteWholeFile(dir.File(kIn), Pcm16File(TestSamples(16000, 0.05, 0.4, 1), 1, 16000));
    const CliRun run = RunCli(c.args, dir.Path().string(), "en_US.UTF-8");
    ASSERT_EQ(run.nStatus, 0) << run.err;
    std::string text = run.out;
    if (!c.json.empty()) {
        const Bytes bytes = ReadWholeFile(dir.File(c.json));
        text.assign(bytes.begin(), bytes.end());
    }
    EXPECT_NE(text.find(c.escaped), std::string::npos) << text;
    JsonFault fault;
    EXPECT_TRUE(ParseUserJson(text, fault).has_value()) << fault.reason;
    if (c.bReplay) {
        const CliRun replay = RunCli({"replay", c.json}, dir.Path().string(), "en_US.UTF-8");
        EXPECT_EQ(replay.nStatus, 0) << replay.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ByteNameTest,
    ::testing::Values(
        ByteNameCase{"SynthRecipe",
                     {"synth", kIn, kIn + "@100", "--n", "256", "--ampl", "1", "--phase", "2", "-o", kOut + ".wav",
                      "--recipe", kOut + ".json"},
                     kOut + ".json", "out\\udcff.wav", true},
        ByteNameCase{"StftRecipe",
                     {"stft", kIn, "--mode", "magnitude-zero-phase", "--length", "256", "-o", kOut + ".wav", "--recipe",
                      kOut + ".json"},
                     kOut + ".json", kEscapedIn, true},
        ByteNameCase{"ScoreJson", {"score", kIn, kIn, "--json"}, "", kEscapedIn, false},
        ByteNameCase{"InfoJson", {"info", "--json", kIn}, "", kEscapedIn, false},
        ByteNameCase{"SpectrumCsvSidecar", {"spectrum", kIn, "--n", "256", "-o", kOut + ".csv"}, kOut + ".csv.json",
                     kEscapedIn, false},
        ByteNameCase{"SpectrumJson", {"spectrum", kIn, "--n", "256", "--format", "json"}, "", kEscapedIn, false},
        ByteNameCase{"SweepStimulusRecipe",
                     {"sweep", kIn, "-o", kOut, "--lengths", "4", "--modes", "magnitude-zero-phase", "-j", "1"},
                     kOut + "/stimuli/magnitude-zero-phase-hann-4ms.json", "../../in\\udce9.wav", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Every byte that is not UTF-8 comes back from the escape as itself; valid UTF-8 (a character
// beyond U+FFFF too), a literal backslash-u text and an escaped pair pass unchanged.
TEST(ByteNames, EveryByteRoundTrips)
{
    std::string name;
    for (int b = 0x80; b <= 0xFF; ++b)
        name += static_cast<char>(b);
    name += "\xc3\xa9 \xf0\x9f\x8e\xb5 \\udce9 \xed\xb3\xa9 \xc0\xaf";
    const nlohmann::json value = {{"path", name}, {name, 1}};
    const std::string text = JsonText(value, 2);
    EXPECT_NE(text.find("\\udc80"), std::string::npos);
    EXPECT_NE(text.find("\\\\udce9"), std::string::npos) << "a literal backslash stays a backslash";
    JsonFault fault;
    const auto back = ParseUserJson(text, fault);
    ASSERT_TRUE(back.has_value()) << fault.reason;
    EXPECT_EQ(back->at("path").get<std::string>(), name);
    EXPECT_TRUE(back->contains(name));
    // As Python's json.dumps writes a character beyond U+FFFF with ensure_ascii.
    const auto pair = ParseUserJson("[\"\\ud83c\\udfb5\\udcff\"]", fault);
    ASSERT_TRUE(pair.has_value()) << fault.reason;
    EXPECT_EQ(pair->at(0).get<std::string>(), "\xf0\x9f\x8e\xb5\xff");
}

} // namespace
