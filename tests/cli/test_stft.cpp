// trevask-cli stft: the whole-sound short-time synthesis from the command line writes what the core
// computes for the same request, with a recipe that replay remakes bit for bit; words that mean
// nothing are usage errors that write nothing.
#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/stft_synthesis.h"
#include "support_cli.h"

namespace fs = std::filesystem;

namespace {

class StftCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The two inputs differ in length (9000 and 7000 frames) but share the 8000 Hz rate.
        WriteWholeFile(dir.File("a.wav"), Pcm16File(TestSamples(9000, 0.05, 0.4, 1), 1, 8000));
        WriteWholeFile(dir.File("b.wav"), Pcm16File(TestSamples(7000, 0.21, 0.013, 2), 1, 8000));
    }
    TempDir dir;
};

TEST_F(StftCliTest, WritesWhatTheCoreComputesWithARecipeThatReplays)
{
    const CliRun run = RunCli({"stft", "a.wav", "b.wav", "--window", "kaiser:6", "--length", "32ms", "--hop", "1/8",
                               "--pad", "2", "-j", "2", "-o", "out.wav", "--recipe", "out.json"},
                              dir.Path().string());
    ASSERT_EQ(run.nStatus, 0) << run.err;
    // The CLI prints the file it made, indented by two spaces.
    EXPECT_NE(run.out.find("  out.wav"), std::string::npos);

    StftRequest r;
    r.path1 = dir.File("a.wav");
    r.path2 = dir.File("b.wav");
    r.window = WindowSpec{WindowShape::Kaiser, 6.0};
    // Hop 1/8 of 256 samples gives H = 32, as set next.
    r.L = 256; // 32 ms at 8000 Hz
    r.H = 32;
    r.padFactor = 2;
    r.output = dir.File("core.wav");
    // The core request carries no thread count, so equal bytes also show that -j 2 changes
    // nothing.
    ASSERT_EQ(RunStftSynthesis(r).status, StftStatus::Written);
    EXPECT_EQ(ReadWholeFile(dir.File("out.wav")), ReadWholeFile(dir.File("core.wav")));

    const auto recipe = nlohmann::json::parse(ReadWholeFile(dir.File("out.json")));
    EXPECT_EQ(recipe["kind"], "stft");
    EXPECT_EQ(recipe["length"], 256);
    EXPECT_EQ(recipe["hop"], 32);
    // The recipe records the transform size 1024 alongside length 256 and hop 32.
    EXPECT_EQ(recipe["transform"], 1024);
    // The input path is kept as given on the command line, relative to the working folder.
    EXPECT_EQ(recipe["inputs"][1]["path"], "b.wav");

    // replay without -o must succeed on the untouched recipe.
    const CliRun check = RunCli({"replay", "out.json"}, dir.Path().string(), "en_US.UTF-8");
    EXPECT_EQ(check.nStatus, 0) << check.err;
    const CliRun again = RunCli({"replay", "out.json", "-o", "again.wav"}, dir.Path().string());
    EXPECT_EQ(again.nStatus, 0) << again.err;
    EXPECT_EQ(ReadWholeFile(dir.File("again.wav")), ReadWholeFile(dir.File("out.wav")));

    // A changed input is found before anything is made.
    WriteWholeFile(dir.File("b.wav"), Pcm16File(TestSamples(7000, 0.21, 0.013, 3), 1, 8000));
    const CliRun changed = RunCli({"replay", "out.json", "-o", "third.wav"}, dir.Path().string());
    EXPECT_EQ(changed.nStatus, 1);
    EXPECT_FALSE(fs::exists(dir.File("third.wav")));
}

// A short-time recipe's integers must be integers, and its rate must be the remade file's.
TEST_F(StftCliTest, ARecipeFieldOfTheWrongKindOrRateIsNamed)
{
    ASSERT_EQ(RunCli({"stft", "a.wav", "--mode", "magnitude-zero-phase", "-o", "out.wav", "--recipe", "out.json"},
                     dir.Path().string()).nStatus, 0);
    const Bytes written = ReadWholeFile(dir.File("out.json"));
    const std::string original(written.begin(), written.end());
    // Each case spoils one field. The value 4294967552 is 2^32 + 256, which would read as 256 if
    // cut to 32 bits. A transform of 1024.0 holds an integer value but not an integer kind, and is
    // refused too.
    const std::pair<std::function<void(nlohmann::json&)>, std::string> cases[] = {
        {[](nlohmann::json& j) { j["transform"] = j["transform"].get<int>() * 1.0; }, "the field transform is missing or malformed"},
        {[](nlohmann::json& j) { j["hop"] = 32.5; }, "the field hop is missing or malformed"},
        {[](nlohmann::json& j) { j["seed"] = -1; }, "the field seed is missing or malformed"},
        {[](nlohmann::json& j) { j["length"] = 4294967552LL; }, "the field length is missing or malformed"},
        {[](nlohmann::json& j) { j["rate"] = 16000; },
         "the field rate = 16000 differs from the sample rate of the recomputed file (8000 Hz)"},
    };
    for (const auto& [spoil, says] : cases) {
        // Each case starts again from the original text, so exactly one field is wrong at a time.
        auto j = nlohmann::json::parse(original);
        spoil(j);
        const std::string text = j.dump();
        WriteWholeFile(dir.File("out.json"), Bytes(text.begin(), text.end()));
        const CliRun run = RunCli({"replay", "out.json", "-o", "again.wav"}, dir.Path().string(), "en_US.UTF-8");
        EXPECT_EQ(run.nStatus, 1) << says;
        EXPECT_EQ(run.err, "Cannot read the recipe out.json: " + says + "\n");
        EXPECT_FALSE(fs::exists(dir.File("again.wav")));
    }
}

TEST_F(StftCliTest, RandomPhaseIsTheSeedsWhateverTheThreads)
{
    ASSERT_EQ(RunCli({"stft", "a.wav", "--mode", "magnitude-random-phase", "--seed", "9", "-j", "1", "-o", "one.wav"},
                     dir.Path().string()).nStatus, 0);
    ASSERT_EQ(RunCli({"stft", "a.wav", "--mode", "magnitude-random-phase", "--seed", "9", "-j", "3", "-o", "three.wav"},
                     dir.Path().string()).nStatus, 0);
    // The same seed must give the same bytes with one thread and with three.
    EXPECT_EQ(ReadWholeFile(dir.File("one.wav")), ReadWholeFile(dir.File("three.wav")));
}

TEST_F(StftCliTest, WordsThatMeanNothingAreUsageErrorsAndWriteNothing)
{
    struct Case {
        std::vector<std::string> args;
        const char* says; // part of the English message
    };
    const Case cases[] = {
        {{"--mode", "sideways"}, "Unknown mode"},
        {{"--window", "triangle"}, "The window must be one of"},
        {{"--window", "hann:3"}, "The window must be one of"},
        {{"--length", "12q"}, "The window length is written"},
        {{"--length", "8"}, "16 to 65536 samples"},
        {{"--hop", "1/3"}, "The hop must be"},
        {{"--hop", "300", "--length", "256"}, "The hop must be"},
        {{"--hop", "256", "--length", "256"}, "cannot be put back together"},
        {{"--pad", "3"}, "The padding must be"},
        {{"--scale", "loud"}, "The scale must be"},
        {{"--snr", "nan"}, "signal-to-noise ratio"},
        {{"--snr", "-700"}, "from -300 to 300, not \"-700\""},
        {{"--seed", "-1"}, "--seed"},
        {{"--mode", "identity"}, "takes one sound"},
    };
    for (const Case& c : cases) {
        // Two sounds are given as the base, so a mode that takes one sound fails on the count
        // rather than on the files.
        std::vector<std::string> args{"stft", "a.wav", "b.wav", "-o", "out.wav"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = RunCli(args, dir.Path().string(), "en_US.UTF-8");
        EXPECT_EQ(run.nStatus, 2) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // Every refusal must happen before out.wav is made.
        EXPECT_FALSE(fs::exists(dir.File("out.wav"))) << c.says;
    }
    // The default mode needs two sounds, so one input is a usage error.
    const CliRun one = RunCli({"stft", "a.wav", "-o", "out.wav"}, dir.Path().string(), "en_US.UTF-8");
    EXPECT_EQ(one.nStatus, 2);
    EXPECT_NE(one.err.find("needs two sounds"), std::string::npos) << one.err;
}

TEST_F(StftCliTest, AnExistingOutputIsKeptWithoutForce)
{
    WriteWholeFile(dir.File("out.wav"), Bytes{1, 2, 3});
    const CliRun run = RunCli({"stft", "a.wav", "b.wav", "-o", "out.wav"}, dir.Path().string(), "en_US.UTF-8");
    EXPECT_EQ(run.nStatus, 1);
    EXPECT_EQ(ReadWholeFile(dir.File("out.wav")), (Bytes{1, 2, 3}));
    EXPECT_EQ(RunCli({"stft", "a.wav", "b.wav", "-o", "out.wav", "--force"}, dir.Path().string()).nStatus, 0);
    // With --force the output is replaced by a full WAV file, larger than a 44-byte header alone.
    EXPECT_GT(ReadWholeFile(dir.File("out.wav")).size(), 44u);
}

} // namespace

namespace {

// A sound that is not silent but whose values are far below one step of the 16-bit output (a
// float WAV file of 1e-44): the synthesis gives nothing but zeros, which is refused, not written.
TEST_F(StftCliTest, SilenceFromASoundThatIsNotSilentIsRefusedNotWritten)
{
    Bytes data;
    // 4000 float samples of 1e-44, a subnormal float. memcpy takes its bit pattern so it can be
    // appended little-endian.
    for (int i = 0; i < 4000; ++i) {
        const float value = 1e-44f;
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        AppendLE32(data, bits);
    }
    WriteWholeFile(dir.File("faint.wav"),
                   Riff("WAVE", [&] {
                       // The fmt chunk declares a 32-bit float, mono, 8000 Hz file, matching the
                       // 4-byte samples in the data chunk.
                       Bytes body = Chunk("fmt ", FmtPayload(3, 1, 8000, 4, 32));
                       Append(body, Chunk("data", data));
                       return body;
                   }()));
    // Neither peak scaling nor no scaling rescues the all-zero result. Both are refused with exit
    // 1 and no file.
    for (const char* scale : {"peak", "none"}) {
        const CliRun run = RunCli({"stft", "faint.wav", "--mode", "identity", "--scale", scale, "-o", "out.wav"},
                                  dir.Path().string(), "en_US.UTF-8");
        EXPECT_EQ(run.nStatus, 1) << scale;
        EXPECT_NE(run.err.find("gave nothing but zeros"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(dir.File("out.wav"))) << scale;
    }
}

} // namespace
