// FLAC output is lossless: the bytes EncodeFlac16Mono makes, and a synthesised file written as
// FLAC, decode (by libsndfile) to exactly the samples they were given, at their rate, mono.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "sound/flac_encoding.h"
#include "sound/synth_writer.h"
#include "support_wav.h"

namespace {

struct FlacCase {
    const char* name;
    std::vector<int16_t> samples;
    uint32_t nRate;
};
void PrintTo(const FlacCase& c, std::ostream* os) { *os << c.name; }

std::vector<int16_t> Silence(size_t n) { return std::vector<int16_t>(n, 0); }

// The two extremes in runs of changing length, so that the encoder meets the full 16-bit swing
// both sample to sample and held.
std::vector<int16_t> Extremes(size_t n)
{
    std::vector<int16_t> s(n);
    size_t run = 1, left = 1;
    bool bHigh = false;
    for (int16_t& v : s) {
        v = bHigh ? int16_t{32767} : int16_t{-32768};
        if (--left == 0) {
            bHigh = !bHigh;
            run = run % 7 + 1;
            left = run;
        }
    }
    return s;
}

// Every 16-bit value once, from -32768 up.
std::vector<int16_t> FullRamp()
{
    std::vector<int16_t> s(65536);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(static_cast<int>(i) - 32768);
    return s;
}

std::vector<int16_t> Random(size_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-32768, 32767);
    std::vector<int16_t> s(n);
    for (int16_t& v : s)
        v = static_cast<int16_t>(value(random));
    return s;
}

class FlacRoundTrip : public ::testing::TestWithParam<FlacCase> {
protected:
    // What libsndfile decodes from the file at path: the case's samples, rate and one channel.
    static void ExpectDecodes(const std::string& path, const FlacCase& c)
    {
        const SndfileReading r = ReadWithSndfile(path);
        ASSERT_TRUE(r.bOpened) << r.error;
        EXPECT_EQ(r.nRate, static_cast<int>(c.nRate));
        EXPECT_EQ(r.nChannels, 1);
        ASSERT_EQ(r.samples.size(), c.samples.size());
        const auto differ = std::mismatch(r.samples.begin(), r.samples.end(), c.samples.begin());
        EXPECT_TRUE(differ.first == r.samples.end())
            << "sample " << (differ.first - r.samples.begin()) << ": " << *differ.first << " for " << *differ.second;
    }
    TempDir dir;
};

TEST_P(FlacRoundTrip, TheEncodedBytesDecodeToTheSamples)
{
    const FlacCase& c = GetParam();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodeFlac16Mono(c.samples.data(), c.samples.size(), c.nRate, bytes));
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "fLaC");
    WriteWholeFile(dir.File("s.flac"), bytes);
    ExpectDecodes(dir.File("s.flac"), c);
}

// The synthesised file as FLAC, its samples handed over in blocks of uneven length and the last
// ones when it is finished.
TEST_P(FlacRoundTrip, TheSynthesisedFileDecodesToTheSamples)
{
    const FlacCase& c = GetParam();
    SynthFileOptions options;
    options.format = SoundFormat::Flac;
    SynthFilePtr file = BeginSynthFile(dir.File("s.flac"), c.nRate, options);
    ASSERT_TRUE(file);
    const size_t nLast = std::min<size_t>(c.samples.size(), 100);
    size_t done = 0;
    for (size_t block = 1; done + nLast < c.samples.size(); block = block * 3 + 1) {
        const size_t count = std::min(block, c.samples.size() - nLast - done);
        ASSERT_TRUE(AppendSynthSamples(file, c.samples.data() + done, count));
        done += count;
    }
    ASSERT_TRUE(FinishSynthFile(std::move(file), c.samples.data() + done, static_cast<int32_t>(nLast)));
    ExpectDecodes(dir.File("s.flac"), c);
}

// Lengths at libFLAC's block of 4096 samples and beside it, and a single sample.
INSTANTIATE_TEST_SUITE_P(
    Contents, FlacRoundTrip,
    ::testing::Values(FlacCase{"OneSample", {-32768}, 8000},
                      FlacCase{"Silence", Silence(4096), 8000}, FlacCase{"Extremes", Extremes(4097), 44100},
                      FlacCase{"ExtremesShort", Extremes(4095), 16000}, FlacCase{"FullRamp", FullRamp(), 48000},
                      FlacCase{"Random", Random(10007, 1), 22050}, FlacCase{"RandomLong", Random(100000, 2), 96000}),
    [](const ::testing::TestParamInfo<FlacCase>& info) { return std::string(info.param.name); });

} // namespace
