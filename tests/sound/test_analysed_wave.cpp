// The analysis of a file's window as a viewer runs it: from the frames at a slider position,
// through the transform, to the spectrum, its extremes and the repaint request.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/spectrum.h"
#include "engine/xfft.h"
#include "sound/analysed_wave.h"
#include "support_wav.h"

namespace {

// Counts what the analysis asks of its surroundings.
class CountingWave final : public CAnalysedWave {
public:
    using CAnalysedWave::CAnalysedWave;
    // One per RequestRepaint call; the tests expect none for a closed file and one for each
    // computation that runs.
    int nRepaints = 0;

protected:
    void RequestRepaint() override { ++nRepaints; }
};

// Installs itself as the user notice like NoticeRecorder and also counts wait cursor calls; nDepth
// back at 0 shows each Begin was matched by an End.
class WaitCursorRecorder final : public IUserNotice {
public:
    WaitCursorRecorder() : previous(SetUserNotice(this)) {}
    ~WaitCursorRecorder() override { SetUserNotice(previous); }
    void ShowMessage(const std::string& text, NoticeIcon) override { texts.push_back(text); }
    void BeginWaitCursor() override { ++nBegin; ++nDepth; }
    void EndWaitCursor() override { ++nEnd; --nDepth; }
    int nBegin = 0, nEnd = 0, nDepth = 0;
    std::vector<std::string> texts;

private:
    IUserNotice* previous;
};

// What the analysis must give for the given N values: the engine's analysis of exactly them.
std::vector<SpectrumBin> Expected(CXFFT& fft, const std::vector<float>& values, SpectrumExtremes& ext)
{
    // Loads the global FFTData with the first N values and zeros after values.size(), the same
    // zero fill that a window running past the file gets.
    const int N = fft.nSize;
    for (int n = 0; n < N; ++n)
        FFTData[n] = {n < static_cast<int>(values.size()) ? values[n] : 0.0f, 0.0f};
    // Starts from the same 1e-30 and 0 values as the wave's initial array, so that bins the
    // analysis leaves alone compare equal as well.
    std::vector<SpectrumBin> bins(kSpectrumBins, SpectrumBin{1e-30f, 0.0f});
    AnalyseSpectrum(fft, bins.data(), ext);
    return bins;
}

void ExpectSameBins(const CAnalysedWave& wave, const std::vector<SpectrumBin>& expected, int nBins)
{
    for (int k = 0; k < nBins; ++k) {
        // Exact equality: the wave must reproduce the engine's arithmetic bit for bit, not merely
        // come close.
        ASSERT_EQ(wave.Spectrum[k].fAmplitude, expected[k].fAmplitude) << "bin " << k;
        ASSERT_EQ(wave.Spectrum[k].fPhase, expected[k].fPhase) << "bin " << k;
    }
}

std::vector<int16_t> RandomSamples(size_t n, unsigned seed)
{
    // A fixed seed makes each case's samples the same on every run.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> dist(-32768, 32767);
    std::vector<int16_t> s(n);
    for (auto& v : s)
        v = static_cast<int16_t>(dist(rng));
    return s;
}

class SpectrumWaveTest : public ::testing::Test {
protected:
    CXFFT fft;
    TempDir dir;
    // Members are destroyed in reverse order, so the recorder is uninstalled before the folder and
    // the transform go.
    WaitCursorRecorder notice;

    std::string WriteFile(const std::string& name, const Bytes& bytes)
    {
        const std::string path = dir.File(name);
        WriteWholeFile(path, bytes);
        return path;
    }
};

TEST_F(SpectrumWaveTest, StartsWithTheInitialArrayAndItsExtremes)
{
    CountingWave wave(&fft);
    ASSERT_NE(wave.Spectrum, nullptr);
    for (int k = 0; k < kSpectrumBins; ++k) {
        ASSERT_EQ(wave.Spectrum[k].fAmplitude, 1e-30f);
        ASSERT_EQ(wave.Spectrum[k].fPhase, 0.0f);
    }
    // The initial extremes: fMinPhase starts just below zero while fMaxPhase starts at zero.
    EXPECT_EQ(wave.fMaxAmplitude, 1e-30f);
    EXPECT_EQ(wave.fMaxPhase, 0.0f);
    EXPECT_EQ(wave.fMinPhase, -1e-30f);
}

TEST_F(SpectrumWaveTest, ClosedFileChangesNothingAndDoesNotRepaint)
{
    CountingWave wave(&fft);
    wave.Spectrum[3] = {5.0f, 1.0f};
    wave.fMaxAmplitude = 7.0f;
    wave.ComputeSpectrum(0);
    EXPECT_EQ(wave.Spectrum[3].fAmplitude, 5.0f);
    EXPECT_EQ(wave.Spectrum[3].fPhase, 1.0f);
    EXPECT_EQ(wave.fMaxAmplitude, 7.0f);
    EXPECT_EQ(wave.nRepaints, 0);
    EXPECT_EQ(notice.nBegin, 0);
}

TEST_F(SpectrumWaveTest, WindowAtTheLastFrameHoldsOnlyThatSample)
{
    std::vector<int16_t> samples(300, 1234);
    samples.back() = -777;
    CountingWave wave(&fft);
    ASSERT_TRUE(wave.Open(WriteFile("a.wav", Pcm16File(samples, 1))));
    // With 300 frames and N = 64, position 299 puts the only frame, -777, first and fills the
    // other 63 values with zeros.
    fft.nSize = 64;
    wave.ComputeSpectrum(static_cast<int>(samples.size()) - 1);
    // A lone value at the window's start has the same amplitude, 777, in every bin, so each of the
    // N/2 = 32 bins shown must equal it.
    for (int k = 0; k < 32; ++k) {
        EXPECT_EQ(wave.Spectrum[k].fAmplitude, 777.0f) << k;
        EXPECT_EQ(wave.Spectrum[k].fPhase, 0.0f) << k;
    }
    EXPECT_EQ(wave.fMaxAmplitude, 777.0f);
    EXPECT_EQ(wave.fMaxPhase, 0.0f);
    EXPECT_EQ(wave.fMinPhase, -1e-30f);
    EXPECT_EQ(wave.nRepaints, 1);
    // One computation shows the wait cursor once, and nDepth 0 shows it was ended.
    EXPECT_EQ(notice.nBegin, 1);
    EXPECT_EQ(notice.nDepth, 0);
    EXPECT_TRUE(notice.texts.empty());
}

// The analysed values are the N frames of the window, each the mean of its channels (for 16-bit
// stereo exactly (L + R) / 2), for every N: also at N = 65536, where the stereo window cannot be
// held and the frames come from the file.
struct LayoutCase {
    uint16_t channels;
    int N;
    int nPos;
};

class SpectrumWaveLayout : public SpectrumWaveTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(SpectrumWaveLayout, AnalysesTheMeanOfTheChannelsOfEachFrame)
{
    const LayoutCase c = GetParam();
    // 70000 frames is more than the largest N, 65536; the window at 40000 runs 35536 frames past
    // the end, and the one at 69000 with N = 4096 runs 3096 past it.
    const size_t nFrames = 70000;
    const std::vector<int16_t> samples = RandomSamples(nFrames * c.channels, 17u + c.channels);
    CountingWave wave(&fft);
    // The trailing chunk lies right after the data, so any read past the last frame would bring
    // its 0x7F bytes into the values.
    ASSERT_TRUE(wave.Open(WriteFile("w.wav", Pcm16File(samples, c.channels, 8000, true))));
    fft.nSize = c.N;
    wave.ComputeSpectrum(c.nPos);

    std::vector<float> values(c.N, 0.0f);
    for (size_t n = 0; n < static_cast<size_t>(c.N); ++n) {
        const size_t frame = static_cast<size_t>(c.nPos) + n;
        // Frames past the end keep the 0.0f the vector started with.
        if (frame >= nFrames)
            continue;
        int32_t sum = 0;
        for (size_t ch = 0; ch < c.channels; ++ch)
            sum += samples[frame * c.channels + ch];
        // The mean is divided in double and then rounded to float: exact for stereo, rounded for
        // three channels, e.g. a sum of 1 gives 0.333333….
        values[n] = static_cast<float>(static_cast<double>(sum) / c.channels);
    }
    SpectrumExtremes ext{};
    const auto expected = Expected(fft, values, ext);
    // Only the N/2 bins that this N computes are compared.
    ExpectSameBins(wave, expected, c.N / 2);
    EXPECT_EQ(wave.fMaxAmplitude, ext.fMaxAmplitude);
    EXPECT_EQ(wave.fMaxPhase, ext.fMaxPhase);
    EXPECT_EQ(wave.fMinPhase, ext.fMinPhase);
    EXPECT_TRUE(notice.texts.empty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, SpectrumWaveLayout,
                         ::testing::Values(LayoutCase{1, 64, 0}, LayoutCase{1, 1024, 500},
                                           LayoutCase{1, 65536, 1000}, LayoutCase{2, 256, 3},
                                           LayoutCase{2, 16384, 100}, LayoutCase{2, 65536, 0},
                                           LayoutCase{2, 65536, 40000}, LayoutCase{1, 4096, 69000},
                                           LayoutCase{3, 1024, 7}, LayoutCase{3, 65536, 20000}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             const LayoutCase& c = info.param;
                             // Gives names such as 2ch_N65536_at40000, made only of characters
                             // valid in a test name.
                             return std::to_string(c.channels) + "ch_N" + std::to_string(c.N) + "_at" +
                                    std::to_string(c.nPos);
                         });

TEST_F(SpectrumWaveTest, BytesAfterTheDataNeverReachTheSpectrum)
{
    const std::vector<int16_t> samples = RandomSamples(100, 5);
    CountingWave plain(&fft), trailing(&fft);
    ASSERT_TRUE(plain.Open(WriteFile("p.wav", Pcm16File(samples, 1, 8000, false))));
    ASSERT_TRUE(trailing.Open(WriteFile("t.wav", Pcm16File(samples, 1, 8000, true))));
    // 100 frames from position 20 with N = 256 leaves 176 values past the data, where the LIST
    // bytes lie in t.wav; both files must give zeros there.
    fft.nSize = 256;
    plain.ComputeSpectrum(20);
    trailing.ComputeSpectrum(20);
    for (int k = 0; k < 128; ++k) {
        ASSERT_EQ(plain.Spectrum[k].fAmplitude, trailing.Spectrum[k].fAmplitude) << k;
        ASSERT_EQ(plain.Spectrum[k].fPhase, trailing.Spectrum[k].fPhase) << k;
    }
}

TEST_F(SpectrumWaveTest, LoweringNKeepsTheBinsAboveTheNewHalf)
{
    const std::vector<int16_t> samples = RandomSamples(5000, 9);
    CountingWave wave(&fft);
    ASSERT_TRUE(wave.Open(WriteFile("a.wav", Pcm16File(samples, 1))));
    fft.nSize = 4096;
    wave.ComputeSpectrum(0);
    // A full copy, taken so the second run can be compared both below and above bin 32.
    std::vector<SpectrumBin> before(wave.Spectrum, wave.Spectrum + kSpectrumBins);
    fft.nSize = 64;
    wave.ComputeSpectrum(0);
    EXPECT_NE(std::memcmp(wave.Spectrum, before.data(), 32 * sizeof(SpectrumBin)), 0);
    // The N = 64 run writes only bins 0 to 31, so every bin from 32 up keeps its byte-identical
    // value from the N = 4096 run.
    EXPECT_EQ(std::memcmp(wave.Spectrum + 32, before.data() + 32, (kSpectrumBins - 32) * sizeof(SpectrumBin)), 0);
    EXPECT_EQ(wave.nRepaints, 2);
}

TEST_F(SpectrumWaveTest, EightBitSamplesAreBroughtToTheSixteenBitScale)
{
    Bytes data;
    for (int i = 0; i < 64; ++i)
        data.push_back(static_cast<uint8_t>(i % 2 ? 255 : 0));
    // blockAlign 1 and 8 bits, so the 64 data bytes are 64 frames and fill the N = 64 window
    // exactly.
    Bytes body = Chunk("fmt ", FmtPayload(1, 1, 8000, 1, 8));
    Append(body, Chunk("data", data));
    CountingWave wave(&fft);
    ASSERT_TRUE(wave.Open(WriteFile("u8.wav", Riff("WAVE", body))));
    fft.nSize = 64;
    wave.ComputeSpectrum(0);
    // Alternating -128*256 and 127*256: bin 0 is 32 * (-256); the alternation lies in bin 32, which
    // is not shown, so the bins between hold only rounding noise.
    EXPECT_EQ(wave.Spectrum[0].fAmplitude, 32.0f * 256.0f);
    // Bins 1 to 31 must stay below 4: all that is left there is rounding noise.
    for (int k = 1; k < 32; ++k)
        EXPECT_LT(wave.Spectrum[k].fAmplitude, 4.0f) << k;
}

} // namespace
