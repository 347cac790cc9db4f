// trevask-cli writing FLAC: an output whose name ends in ".flac" (any case) holds the same 16-bit
// samples as the WAV file the same command writes, its digest is printed and put in the recipe, and
// replay remakes it byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/sha256.h"
#include "support_cli.h"

namespace fs = std::filesystem;

namespace {

void WriteText(const std::string& path, const std::string& text)
{
    WriteWholeFile(path, Bytes(text.begin(), text.end()));
}

// The samples of a mono 16-bit WAV file as this program writes them (44 bytes of headers).
std::vector<int16_t> WavSamples(const Bytes& wav)
{
    std::vector<int16_t> samples;
    for (size_t i = 44; i + 1 < wav.size(); i += 2)
        samples.push_back(static_cast<int16_t>(wav[i] | (wav[i + 1] << 8)));
    return samples;
}

struct FlacCase {
    const char* name;
    // The command that writes the sound named OUT with the recipe named RECIPE (in the test's folder).
    std::vector<std::string> args;
    const char* output; // the FLAC name it is given
    bool bBatch;        // the command is a batch (the jobs file gets the names instead)
};
void PrintTo(const FlacCase& c, std::ostream* os) { *os << c.name; }

class FlacOutputTest : public ::testing::TestWithParam<FlacCase> {
protected:
    void SetUp() override
    {
        WriteWholeFile(dir.File("a.wav"), Pcm16File(TestSamples(9000, 0.05, 0.4, 1), 1, 22050));
        WriteWholeFile(dir.File("b.wav"), Pcm16File(TestSamples(9000, 0.21, 0.013, 2), 1, 22050));
    }
    // Runs the case writing output and recipe.
    CliRun Make(const FlacCase& c, const std::string& output, const std::string& recipe)
    {
        std::vector<std::string> args;
        for (const std::string& arg : c.args)
            args.push_back(arg == "OUT" ? output : arg == "RECIPE" ? recipe : arg);
        if (c.bBatch) {
            const std::string jobs = "jobs-" + output + ".csv";
            // The recipe goes beside the output, named after it (recipe is that name).
            WriteText(dir.File(jobs), "kind,file1,pos1,file2,pos2,n,ampl,phase,k,invert,output\n"
                                      "synth,a.wav,100,b.wav,2000,1024,1,2,0.25,,"
                                          + output + "\n");
            args.push_back(jobs);
        }
        return RunCli(args, dir.Path().string());
    }
    TempDir dir;
};

TEST_P(FlacOutputTest, HoldsTheWavSamplesWithItsDigestInTheRecipeAndReplays)
{
    const FlacCase& c = GetParam();
    const CliRun wav = Make(c, "same.wav", "same.recipe.json");
    ASSERT_EQ(wav.nStatus, 0) << wav.err;
    const CliRun flac = Make(c, c.output, "out.recipe.json");
    ASSERT_EQ(flac.nStatus, 0) << flac.err;

    const Bytes bytes = ReadWholeFile(dir.File(c.output));
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "fLaC");
    const SndfileReading read = ReadWithSndfile(dir.File(c.output));
    ASSERT_TRUE(read.bOpened) << read.error;
    EXPECT_EQ(read.nRate, 22050);
    EXPECT_EQ(read.nChannels, 1);
    const std::vector<int16_t> expected = WavSamples(ReadWholeFile(dir.File("same.wav")));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(read.samples, expected);

    const std::string digest = Sha256OfBytes(bytes.data(), bytes.size());
    EXPECT_NE(flac.out.find(digest + "  "), std::string::npos) << flac.out;
    const auto recipe = nlohmann::json::parse(ReadWholeFile(dir.File("out.recipe.json")));
    EXPECT_EQ(recipe["output"]["sha256"], digest);
    EXPECT_EQ(recipe["output"]["size"], bytes.size());
    EXPECT_EQ(recipe["output"]["path"], c.output);

    const CliRun check = RunCli({"replay", "out.recipe.json"}, dir.Path().string());
    EXPECT_EQ(check.nStatus, 0) << check.err;
    const CliRun again = RunCli({"replay", "out.recipe.json", "-o", "again.flac"}, dir.Path().string());
    EXPECT_EQ(again.nStatus, 0) << again.err;
    EXPECT_EQ(ReadWholeFile(dir.File("again.flac")), bytes);

    // Nothing but the files named: no temporary is left.
    for (const std::string& name : FolderEntries(dir.Path()))
        EXPECT_NE(name.front(), '.') << name;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FlacOutputTest,
    ::testing::Values(
        FlacCase{"Synth",
                 {"synth", "a.wav@100", "b.wav@2000", "--n", "1024", "--ampl", "1", "--phase", "2", "--k", "0.25",
                  "-o", "OUT", "--recipe", "RECIPE"},
                 "out.flac", false},
        FlacCase{"SynthUpperCase",
                 {"synth", "a.wav@100", "b.wav@2000", "--n", "1024", "--ampl", "1", "--phase", "2", "--k", "0.25",
                  "-o", "OUT", "--recipe", "RECIPE"},
                 "OUT.FLAC", false},
        FlacCase{"Stft",
                 {"stft", "a.wav", "b.wav", "--length", "512", "--hop", "1/4", "-o", "OUT", "--recipe", "RECIPE"},
                 "out.Flac", false},
        FlacCase{"Batch", {"batch"}, "out.flac", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Two runs of the same command give the same FLAC bytes (the encoder is deterministic), and a
// ".flac" that is only part of the name writes WAV.
TEST(FlacOutput, TheSameSamplesGiveTheSameBytesAndOnlyTheEndOfTheNameCounts)
{
    TempDir dir;
    WriteWholeFile(dir.File("a.wav"), Pcm16File(TestSamples(5000, 0.05, 0.4, 1), 1, 8000));
    std::vector<Bytes> made;
    for (const std::string out : {"one.flac", "two.flac", "x.flac.wav"}) {
        const CliRun run = RunCli({"synth", "a.wav", "a.wav@300", "--n", "4096", "--ampl", "1", "--phase", "2",
                                   "-o", out},
                                  dir.Path().string());
        ASSERT_EQ(run.nStatus, 0) << run.err;
        made.push_back(ReadWholeFile(dir.File(out)));
    }
    EXPECT_EQ(made[0], made[1]);
    ASSERT_GE(made[2].size(), 4u);
    EXPECT_EQ(std::string(made[2].begin(), made[2].begin() + 4), "RIFF");
}

} // namespace
