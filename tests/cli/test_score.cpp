// trevask-cli score: the measures of the core for two sound files, as text or JSON, and a clear
// text with status 1 for every pair that has no score.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/intelligibility.h"
#include "support_cli.h"

namespace {

class ScoreCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 16000 samples at 8000 Hz make two seconds of mono sound.
        clean = TestSamples(16000, 0.05, 0.013, 1);
        // The clean sound with a second, louder signal over its second half.
        noisy = clean;
        const std::vector<int16_t> other = TestSamples(16000, 0.31, 0.0021, 7);
        // From sample 8000 onward, the second second, each sample is half the clean one plus half
        // the other; halving before adding keeps the sum within int16.
        for (size_t i = 8000; i < noisy.size(); ++i)
            noisy[i] = static_cast<int16_t>(noisy[i] / 2 + other[i] / 2);
        WriteWholeFile(dir.File("clean.wav"), Pcm16File(clean, 1, 8000));
        WriteWholeFile(dir.File("noisy.wav"), Pcm16File(noisy, 1, 8000));
        // 16000 frames of two channels, interleaved as 32000 samples, as the stereo test reads
        // them.
        WriteWholeFile(dir.File("stereo.wav"), Pcm16File(TestSamples(16000, 0.05, 0.013, 1, 2), 2, 8000));
        // 12000 frames against 16000 gives the length error.
        WriteWholeFile(dir.File("shorter.wav"), Pcm16File(TestSamples(12000, 0.05, 0.013, 1), 1, 8000));
        // The same samples, declared at 16000 Hz, give the rate error.
        WriteWholeFile(dir.File("fast.wav"), Pcm16File(clean, 1, 16000));
        WriteWholeFile(dir.File("silent.wav"), Pcm16File(std::vector<int16_t>(16000, 0), 1, 8000));
        // 3000 samples at 8000 Hz are 375 ms, under the 384 ms that the score needs.
        const std::vector<int16_t> brief(clean.begin(), clean.begin() + 3000);
        WriteWholeFile(dir.File("brief.wav"), Pcm16File(brief, 1, 8000));
        WriteWholeFile(dir.File("text.wav"), Bytes{'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'});
    }
    TempDir dir;
    std::vector<int16_t> clean, noisy;
};

// Converts int16 samples to floats with unchanged values, the form the core's measures take.
std::vector<float> Values(const std::vector<int16_t>& samples) { return {samples.begin(), samples.end()}; }

TEST_F(ScoreCliTest, PrintsTheAskedMeasuresOrSaysWhyThereIsNone)
{
    struct Case {
        std::vector<std::string> args;
        int nStatus;
        std::string out; // the whole standard output
        std::string err; // a piece of standard error ("" when it must be empty)
    };
    // Identical files score 1 on both measures; a lone file is a usage error whose text contains
    // TEST.
    const Case cases[] = {
        {{"clean.wav", "clean.wav"}, 0, "STOI 1.000000\nESTOI 1.000000\n", ""},
        {{"clean.wav", "clean.wav", "--measure", "stoi"}, 0, "STOI 1.000000\n", ""},
        {{"clean.wav", "clean.wav", "--measure", "estoi"}, 0, "ESTOI 1.000000\n", ""},
        {{"clean.wav", "shorter.wav"}, 1, "", "The sounds' lengths differ: 16000 and 12000 frames."},
        {{"clean.wav", "fast.wav"}, 1, "", "The sounds' rates differ: 8000 Hz and 16000 Hz."},
        {{"silent.wav", "clean.wav"}, 1, "", "The reference silent.wav is all silence"},
        {{"brief.wav", "brief.wav"}, 1, "", "at least 30 (384 ms of speech) are needed"},
        {{"clean.wav", "missing.wav"}, 1, "", "missing.wav"},
        {{"text.wav", "clean.wav"}, 1, "", "text.wav"},
        {{"clean.wav", "clean.wav", "--measure", "pesq"}, 2, "", "The measure must be stoi, estoi or both"},
        {{"clean.wav"}, 2, "", "TEST"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"score"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = RunCli(args, dir.Path().string(), "en_US.UTF-8");
        // The trace tags every failure below with the case's arguments.
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(run.nStatus, c.nStatus) << run.err;
        EXPECT_EQ(run.out, c.out);
        if (c.err.empty())
            EXPECT_EQ(run.err, "");
        else
            EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
}

TEST_F(ScoreCliTest, JsonHoldsTheCoresValuesOfTheFilesValues)
{
    const IntelligibilityScores expected = StoiAndEstoi(Values(clean), Values(noisy), 8000);
    ASSERT_EQ(expected.status, IntelligibilityStatus::Scored);
    // Both scores under 0.99 show that the added signal really lowers them, so the equality checks
    // below compare more than two ones.
    ASSERT_LT(expected.stoi, 0.99);
    ASSERT_LT(expected.estoi, 0.99);

    const CliRun run = RunCli({"score", "clean.wav", "noisy.wav", "--json"}, dir.Path().string());
    ASSERT_EQ(run.nStatus, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["reference"], "clean.wav");
    EXPECT_EQ(json["test"], "noisy.wav");
    EXPECT_EQ(json["rate"], 8000);
    EXPECT_EQ(json["frames"], expected.nFrames);
    // Exact equality: the JSON must carry the core's doubles without rounding, unlike the six
    // decimals of the text output.
    EXPECT_EQ(json["stoi"].get<double>(), expected.stoi);
    EXPECT_EQ(json["estoi"].get<double>(), expected.estoi);

    const CliRun one = RunCli({"score", "clean.wav", "noisy.wav", "--json", "--measure", "estoi"},
                              dir.Path().string());
    ASSERT_EQ(one.nStatus, 0) << one.err;
    const auto only = nlohmann::json::parse(one.out);
    EXPECT_FALSE(only.contains("stoi"));
    // With only estoi asked for, the value must match the core's Estoi computed alone.
    EXPECT_EQ(only["estoi"].get<double>(), Estoi(Values(clean), Values(noisy), 8000).value);
}

TEST_F(ScoreCliTest, AStereoSoundIsScoredByTheMeanOfItsChannels)
{
    const std::vector<int16_t> both = TestSamples(16000, 0.05, 0.013, 1, 2);
    std::vector<float> mean(16000);
    for (size_t i = 0; i < mean.size(); ++i)
        mean[i] = static_cast<float>((both[2 * i] + both[2 * i + 1]) / 2.0);
    const IntelligibilityScores expected = StoiAndEstoi(Values(clean), mean, 8000);
    const CliRun run = RunCli({"score", "clean.wav", "stereo.wav", "--json"}, dir.Path().string());
    ASSERT_EQ(run.nStatus, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["stoi"].get<double>(), expected.stoi);
    EXPECT_EQ(json["estoi"].get<double>(), expected.estoi);
}

} // namespace
