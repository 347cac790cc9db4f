// trevask-cli sweep: every stimulus is the core's short-time synthesis of the same request with a
// recipe that replays, the table holds the core's scores of the files written, the plots are
// drawn, the threads change nothing, and words that mean nothing write nothing. On a sentence
// spoken by espeak-ng (where installed) the two most robust trends of the literature appear.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/intelligibility.h"
#include "core/messages.h"
#include "core/stft_synthesis.h"
#include "support_cli.h"

namespace fs = std::filesystem;

namespace {

// The values of a 16-bit mono WAV file written by the program (a 44-byte header).
std::vector<float> WavValues(const std::string& path)
{
    // Reads the samples after a fixed 44-byte header as little-endian int16. The condition i + 1 <
    // size drops a trailing odd byte.
    const Bytes bytes = ReadWholeFile(path);
    std::vector<float> values;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2)
        values.push_back(static_cast<float>(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8))));
    return values;
}

// The rows of a table.csv, each a map from column to text.
std::vector<std::map<std::string, std::string>> Rows(const std::string& path)
{
    // Splits each line on commas with no quote handling. getline drops a trailing empty field, so
    // a line ending in a comma gets "" appended: "a,b," gives a, b and "". The first line becomes
    // the header. A short row holds only the columns it reaches.
    const Bytes bytes = ReadWholeFile(path);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::vector<std::string> header;
    std::vector<std::map<std::string, std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream fieldsIn(line);
        for (std::string f; std::getline(fieldsIn, f, ',');)
            fields.push_back(f);
        if (line.back() == ',')
            fields.push_back("");
        if (header.empty()) {
            header = fields;
            continue;
        }
        std::map<std::string, std::string> row;
        for (size_t i = 0; i < header.size() && i < fields.size(); ++i)
            row[header[i]] = fields[i];
        rows.push_back(row);
    }
    return rows;
}

class SweepCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A tone whose pitch glides, switched on and off: the measures need change to follow.
        std::vector<int16_t> s(16000);
        for (size_t n = 0; n < s.size(); ++n) {
            const double t = static_cast<double>(n) / 8000;
            const double on = std::sin(2 * M_PI * 1.5 * t) > -0.3 ? 1.0 : 0.05;
            s[n] = static_cast<int16_t>(on * (7000 * std::sin(2 * M_PI * (150 * t + 60 * t * t)) +
                                              3000 * std::sin(2 * M_PI * (900 * t - 100 * t * t))));
        }
        // The samples are kept as the clean reference the scores are measured against.
        speech = s;
        WriteWholeFile(dir.File("speech.wav"), Pcm16File(s, 1, 8000));
    }
    TempDir dir;
    std::vector<int16_t> speech;
};

TEST_F(SweepCliTest, StimuliAreTheCoresWithRecipesAndTheTableHoldsTheirScores)
{
    const CliRun run = RunCli({"sweep", "speech.wav", "-o", "out", "--lengths", "16,64", "--window", "hamming",
                               "--hop", "1/2", "--modes", "magnitude-random-phase,phase-average-magnitude", "--seed",
                               "3", "--snr", "20"},
                              dir.Path().string());
    ASSERT_EQ(run.nStatus, 0) << run.err;
    const auto rows = Rows(dir.File("out/table.csv"));
    // Two modes times two lengths give four rows.
    ASSERT_EQ(rows.size(), 4u);
    const std::vector<float> clean(speech.begin(), speech.end());
    // The loops expect rows ordered by mode first, then by length within each mode.
    size_t i = 0;
    for (const char* mode : {"magnitude-random-phase", "phase-average-magnitude"}) {
        for (const int ms : {16, 64}) {
            const auto& row = rows[i++];
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(ms));
            EXPECT_EQ(row.at("mode"), mode);
            EXPECT_EQ(row.at("window"), "hamming");
            EXPECT_EQ(row.at("length_ms"), std::to_string(ms));
            // The hop is written in samples: for 64 ms, 64 * 8 = 512 samples, and half of that is
            // 256.
            EXPECT_EQ(row.at("hop"), std::to_string(ms * 8 / 2));
            EXPECT_EQ(row.at("snr"), "20");
            // The stimulus name is built from mode, window, length and SNR. Its .wav and .json
            // share this stem.
            const std::string name = std::string("out/stimuli/") + mode + "-hamming-" + std::to_string(ms) + "ms-snr20dB";

            StftRequest r;
            r.path1 = dir.File("speech.wav");
            r.mode = *StftModeFromName(mode);
            r.window = WindowSpec{WindowShape::Hamming, 0.0};
            r.L = ms * 8;
            r.H = r.L / 2;
            r.seed = 3;
            r.snrDb = 20.0;
            r.output = dir.File("core.wav");
            ASSERT_EQ(RunStftSynthesis(r).status, StftStatus::Written);
            // Each stimulus must equal, byte for byte, the core's output for the same request.
            EXPECT_EQ(ReadWholeFile(dir.File(name + ".wav")), ReadWholeFile(dir.File("core.wav")));

            const IntelligibilityScores scores = StoiAndEstoi(clean, WavValues(dir.File(name + ".wav")), 8000);
            ASSERT_EQ(scores.status, IntelligibilityStatus::Scored);
            // Exact equality means the table prints each score in a form that reads back to the
            // same double.
            EXPECT_EQ(std::stod(row.at("stoi")), scores.stoi);
            EXPECT_EQ(std::stod(row.at("estoi")), scores.estoi);

            // Each stimulus's recipe must replay successfully.
            const CliRun replay = RunCli({"replay", name + ".json"}, dir.Path().string());
            EXPECT_EQ(replay.nStatus, 0) << replay.err;
        }
    }
    // The table is printed too; the plots are there.
    const Bytes table = ReadWholeFile(dir.File("out/table.csv"));
    // The table printed on standard output must be byte for byte the file's content.
    EXPECT_EQ(run.out, std::string(table.begin(), table.end()));
    const Bytes png = ReadWholeFile(dir.File("out/estoi.png"));
    ASSERT_GT(png.size(), 8u);
    // These are the eight bytes of the standard PNG signature.
    EXPECT_EQ(std::string(png.begin(), png.begin() + 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const Bytes svg = ReadWholeFile(dir.File("out/estoi.svg"));
    EXPECT_NE(std::string(svg.begin(), svg.end()).find("<svg"), std::string::npos);
    // No kit folder is made when --kit is not given.
    EXPECT_FALSE(fs::exists(dir.File("out/kit")));
}

TEST_F(SweepCliTest, TheThreadsChangeNothing)
{
    const std::vector<std::string> args{"sweep", "speech.wav", "--lengths", "8,32", "--seed", "5"};
    auto one = args, two = args;
    one.insert(one.end(), {"-o", "one", "-j", "1"});
    two.insert(two.end(), {"-o", "two", "-j", "2"});
    ASSERT_EQ(RunCli(one, dir.Path().string()).nStatus, 0);
    ASSERT_EQ(RunCli(two, dir.Path().string()).nStatus, 0);
    EXPECT_EQ(ReadWholeFile(dir.File("one/table.csv")), ReadWholeFile(dir.File("two/table.csv")));
    // Eight rows from two lengths means the default mode list gives four stimuli per length.
    EXPECT_EQ(Rows(dir.File("one/table.csv")).size(), 8u);
    // Only the .wav stimuli are compared; other files are skipped.
    for (const auto& entry : fs::directory_iterator(dir.File("one/stimuli"))) {
        if (entry.path().extension() == ".wav") {
            EXPECT_EQ(ReadWholeFile(entry.path()), ReadWholeFile(dir.Path() / "two/stimuli" / entry.path().filename()));
        }
    }
}

TEST_F(SweepCliTest, AnExistingTableIsKeptWithoutForce)
{
    fs::create_directories(dir.File("out"));
    WriteWholeFile(dir.File("out/table.csv"), Bytes{'x'});
    const std::vector<std::string> args{"sweep", "speech.wav", "-o", "out", "--lengths", "32", "--modes",
                                        "magnitude-zero-phase"};
    EXPECT_EQ(RunCli(args, dir.Path().string()).nStatus, 1);
    // The refused run must leave the blocking table's single byte untouched.
    EXPECT_EQ(ReadWholeFile(dir.File("out/table.csv")), Bytes{'x'});
    auto forced = args;
    forced.push_back("--force");
    EXPECT_EQ(RunCli(forced, dir.Path().string()).nStatus, 0);
    // One length and one mode give one row after the forced run.
    EXPECT_EQ(Rows(dir.File("out/table.csv")).size(), 1u);
}

// Any file the sweep would write that stands already (a plot, a stimulus, the kit's page or key)
// stops it without --force before it makes anything: the folder is left as it was.
TEST_F(SweepCliTest, EveryExistingDestinationIsFoundBeforeAnyWork)
{
    const std::vector<std::string> args{"sweep", "speech.wav", "-o", "out", "--lengths", "32", "--modes",
                                        "magnitude-zero-phase", "--kit"};
    // Each blocker stands alone in a fresh folder. The stimulus name shows the default window is
    // hann, and that a stimulus's recipe blocks as well as its sound.
    for (const char* standing : {"estoi.png", "estoi.svg", "kit/index.html", "key.csv", "kit/01.wav",
                                 "stimuli/magnitude-zero-phase-hann-32ms.json"}) {
        TempDir out;
        const fs::path file = out.Path() / "out" / standing;
        fs::create_directories(file.parent_path());
        WriteWholeFile(file, Bytes{'x'});
        WriteWholeFile(out.File("speech.wav"), ReadWholeFile(dir.File("speech.wav")));
        // A snapshot of every file under the folder, to prove the refused run changed nothing.
        const auto before = FilesUnder(out.Path());
        const CliRun run = RunCli(args, out.Path().string(), "en_US.UTF-8");
        EXPECT_EQ(run.nStatus, 1) << standing;
        // The message names the blocking file by its path relative to the working folder.
        EXPECT_EQ(run.err, Text(Msg::OutputExists, Language::English, {"out/" + std::string(standing)}) + "\n");
        EXPECT_EQ(FilesUnder(out.Path()), before) << standing;
        // No stimulus sound is made either, which shows the check runs before any synthesis.
        EXPECT_FALSE(fs::exists(out.Path() / "out" / "stimuli" / "magnitude-zero-phase-hann-32ms.wav")) << standing;
    }
}

TEST_F(SweepCliTest, WordsThatMeanNothingAreUsageErrorsAndWriteNothing)
{
    struct Case {
        std::vector<std::string> args;
        int nStatus;
        const char* says; // part of the English message
    };
    const Case cases[] = {
        {{"--modes", "sideways"}, 2, "Unknown mode"},
        {{"--modes", "swap"}, 2, "takes one sound"},
        {{"--modes", ""}, 2, "At least one mode"},
        {{"--lengths", "32,abc"}, 2, "The window length is written"},
        {{"--lengths", "1"}, 2, "16 to 65536 samples"},
        {{"--lengths", "4000"}, 2, "shorter than the window"},
        {{"--window", "triangle"}, 2, "The window must be one of"},
        {{"--hop", "1/3"}, 2, "The hop must be"},
        {{"--snr", "loud"}, 2, "signal-to-noise ratio"},
        {{"--seed", "x"}, 2, "--seed"},
        {{"--kit-seed", "-2"}, 2, "--kit-seed"},
        // Two stimuli of one name would overwrite each other.
        {{"--modes", "identity,identity"}, 2, "\"identity\" is given twice in --modes"},
        {{"--lengths", "16,32,16"}, 2, "\"16\" is given twice in --lengths"},
        {{"--window", "chebwin:0"}, 2, "within (0, 1000]"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"sweep", "speech.wav", "-o", "out"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = RunCli(args, dir.Path().string(), "en_US.UTF-8");
        EXPECT_EQ(run.nStatus, c.nStatus) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // A usage error must not even create the output folder.
        EXPECT_FALSE(fs::exists(dir.File("out"))) << c.says;
    }
    // A missing input is a failure (exit 1), not a usage error, and it also creates nothing.
    const CliRun missing = RunCli({"sweep", "none.wav", "-o", "out"}, dir.Path().string(), "en_US.UTF-8");
    EXPECT_EQ(missing.nStatus, 1);
    EXPECT_FALSE(fs::exists(dir.File("out")));
}

TEST_F(SweepCliTest, SpeechTooShortToScoreIsRefusedBeforeAnyStimulus)
{
    // 0.3 s: fewer than the 30 frames of speech the measures need.
    WriteWholeFile(dir.File("short.wav"),
                   Pcm16File(std::vector<int16_t>(speech.begin(), speech.begin() + 2400), 1, 8000));
    for (const char* locale : {"en_US.UTF-8", "ru_RU.UTF-8"}) {
        const CliRun run = RunCli({"sweep", "short.wav", "-o", "out", "--lengths", "16"}, dir.Path().string(), locale);
        EXPECT_EQ(run.nStatus, 1);
        // The message is read in both locales; the code word "too-short" must never appear in it.
        EXPECT_EQ(run.err.find("too-short"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(std::string(locale)[0] == 'e' ? "are too short" : "слишком коротки"), std::string::npos)
            << run.err;
        // No stimulus, table or plot is made.
        EXPECT_TRUE(!fs::exists(dir.File("out/stimuli")) || fs::is_empty(dir.File("out/stimuli")));
        EXPECT_FALSE(fs::exists(dir.File("out/table.csv")));
        EXPECT_FALSE(fs::exists(dir.File("out/estoi.png")));
    }
}

// The two trends that every paper and every measure agree on, on a spoken English sentence:
// with a Hamming window of 32 ms the magnitude-only speech (random phase) is far more intelligible
// than the phase-only speech, and phase-only speech gains with a window of 1024 ms.
TEST(SweepTrendsTest, OnASpokenSentence)
{
    // Without espeak-ng on the path the test is skipped rather than failed.
    if (std::system("command -v espeak-ng >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "espeak-ng is not installed";
    TempDir dir;
    // The sentence is spoken at 260 words per minute into speech.wav in the temporary folder.
    const std::string say = "cd '" + dir.Path().string() +
                            "' && espeak-ng -s 260 -w speech.wav 'The birch canoe slid on the smooth planks. Glue "
                            "the sheet to the dark blue background.'";
    ASSERT_EQ(std::system(say.c_str()), 0);
    const CliRun run = RunCli({"sweep", "speech.wav", "-o", "out", "--window", "hamming", "--lengths", "32,1024",
                               "--modes", "magnitude-random-phase,phase-unit-magnitude"},
                              dir.Path().string());
    ASSERT_EQ(run.nStatus, 0) << run.err;
    std::map<std::string, double> estoi;
    for (const auto& row : Rows(dir.File("out/table.csv")))
        estoi[row.at("mode") + " " + row.at("length_ms")] = std::stod(row.at("estoi"));
    ASSERT_EQ(estoi.size(), 4u);
    // Both trends must hold by a margin of more than 0.2 ESTOI.
    EXPECT_GT(estoi["magnitude-random-phase 32"], estoi["phase-unit-magnitude 32"] + 0.2);
    EXPECT_GT(estoi["phase-unit-magnitude 1024"], estoi["phase-unit-magnitude 32"] + 0.2);
}

} // namespace
