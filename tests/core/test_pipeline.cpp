// The synthesis shared by the dialog and trevask-cli: the file it writes is the mixing of two
// freshly analysed windows, and the two waves keep the spectra of their own windows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sound/synth_writer.h"
#include "support_core.h"
#include "support_wav.h"
#include "core/synth_checks.h"
#include "core/synthesis.h"

namespace {

// Each sample is two sinusoids, with steps f and g in radians per sample and amplitudes 9000 and
// 5000, plus noise in [-128, 127] taken from bits 20 to 27 of a linear congruential state. The
// peak magnitude of 14128 fits int16, and each seed gives its own noise.
std::vector<int16_t> Signal(int n, double f, double g, int seed)
{
    std::vector<int16_t> s(static_cast<size_t>(n));
    uint32_t x = static_cast<uint32_t>(seed) * 2654435761u + 1;
    for (int i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        const double v = 9000 * std::sin(f * i) + 5000 * std::cos(g * i + 0.3) + ((x >> 20) & 255) - 128;
        s[static_cast<size_t>(i)] = static_cast<int16_t>(v);
    }
    return s;
}

// These are the exact bytes expected for a mono 16-bit PCM file. The RIFF size of 36 + 2n covers
// "WAVE", the 24-byte fmt chunk and the 8-byte data header, so N = 256 gives 548.
Bytes WaveBytes(uint32_t rate, const int16_t* samples, int n)
{
    Bytes b;
    AppendId(b, "RIFF");
    AppendLE32(b, 36 + 2 * static_cast<uint32_t>(n));
    AppendId(b, "WAVE");
    Append(b, Chunk("fmt ", FmtPayload(1, 1, rate, 2, 16)));
    AppendId(b, "data");
    AppendLE32(b, 2 * static_cast<uint32_t>(n));
    for (int i = 0; i < n; ++i)
        AppendLE16(b, static_cast<uint16_t>(samples[i]));
    return b;
}

// One parameter set: the transform size N, the mix choices, and the window positions in the first
// and second file.
struct PipelineCase {
    const char* name;
    int N;
    MixSettings mix;
    int32_t nPos1, nPos2;
};

// This makes gtest name a failing case by its name rather than dumping its bytes.
void PrintTo(const PipelineCase& c, std::ostream* os) { *os << c.name; }

class PipelineTest : public ::testing::TestWithParam<PipelineCase> {
protected:
    // Two mono 11025 Hz files of different lengths and content are written, at the rate WaveBytes
    // is later given.
    void SetUp() override
    {
        WriteWholeFile(dir.File("a.wav"), Pcm16File(Signal(3000, 0.05, 0.31, 1), 1, 11025));
        WriteWholeFile(dir.File("b.wav"), Pcm16File(Signal(2500, 0.17, 0.011, 2), 1, 11025));
    }
    TempDir dir;
    NoticeRecorder notices;
};

TEST_P(PipelineTest, WritesTheMixingOfFreshAnalysesAndLeavesTheWavesTheirOwnSpectra)
{
    const PipelineCase& c = GetParam();
    // The shared engine's nSize selects N. H = N / 2 bins are compared.
    CXFFT& fft = SynthesisEngine();
    fft.nSize = c.N;
    const int H = c.N / 2;

    // What the two windows are on their own, and what mixing them gives.
    CAnalysedWave ref1(&fft), ref2(&fft);
    ASSERT_TRUE(ref1.Open(dir.File("a.wav")));
    ASSERT_TRUE(ref2.Open(dir.File("b.wav")));
    ref1.ComputeSpectrum(c.nPos1);
    ref2.ComputeSpectrum(c.nPos2);
    // Copies the first H bins now, so they can be compared after the pipeline has recomputed the
    // waves' spectra.
    std::vector<SpectrumBin> own1(ref1.Spectrum, ref1.Spectrum + H), own2(ref2.Spectrum, ref2.Spectrum + H);
    std::vector<int16_t> expected(kMaxFFTSize, 0);
    // Only the first N samples of expected go into the reference file.
    MixSpectra(fft, c.mix, ref1.Spectrum, ref2.Spectrum, expected.data());

    // The waves start from other windows, so that a run that skipped the analysis would show.
    CAnalysedWave wave1(&fft), wave2(&fft);
    ASSERT_TRUE(wave1.Open(dir.File("a.wav")));
    ASSERT_TRUE(wave2.Open(dir.File("b.wav")));
    // Positions 7 and 9 match no case's positions, so stale spectra would differ from own1 and
    // own2.
    wave1.ComputeSpectrum(7);
    wave2.ComputeSpectrum(9);
    SynthesisPipeline pipeline(fft);
    ASSERT_TRUE(pipeline.IsReady());
    // 0x5A5A is a sentinel that shows whether Run wrote past N.
    std::vector<int16_t> out(kMaxFFTSize, 0x5A5A);
    const std::string path = dir.File("out.wav");
    ASSERT_EQ(pipeline.Run(wave1, c.nPos1, wave2, c.nPos2, c.mix, path, out.data()), SynthStatus::Written);

    // The written file must be byte for byte the header plus the N mixed samples at 11025 Hz.
    EXPECT_EQ(ReadWholeFile(path), WaveBytes(11025, expected.data(), c.N));
    EXPECT_EQ(std::memcmp(wave1.Spectrum, own1.data(), sizeof(SpectrumBin) * H), 0)
        << "the first wave shows its own window's spectrum";
    EXPECT_EQ(std::memcmp(wave2.Spectrum, own2.data(), sizeof(SpectrumBin) * H), 0)
        << "the second wave shows its own window's spectrum";
    EXPECT_EQ(out[static_cast<size_t>(c.N)], 0x5A5A) << "samples beyond N are not written";
    // A successful run records no notices.
    EXPECT_TRUE(notices.texts.empty());
}

// A pipeline with buffers of its own, over waves without an engine, writes the same bytes as the
// dialog's, and leaves the engine's buffer and N alone.
TEST_P(PipelineTest, APipelineOfItsOwnWritesTheSameBytesAndTouchesNoSharedState)
{
    const PipelineCase& c = GetParam();
    CXFFT& fft = SynthesisEngine();
    fft.nSize = c.N;
    CAnalysedWave dlg1(&fft), dlg2(&fft);
    ASSERT_TRUE(dlg1.Open(dir.File("a.wav")));
    ASSERT_TRUE(dlg2.Open(dir.File("b.wav")));
    SynthesisPipeline dialogs(fft);
    std::vector<int16_t> out(kMaxFFTSize, 0);
    ASSERT_EQ(dialogs.Run(dlg1, c.nPos1, dlg2, c.nPos2, c.mix, dir.File("dialog.wav"), out.data()),
              SynthStatus::Written);

    // Marker values in the engine's N and FFTData: if the second pipeline read or wrote them, its
    // output or the check below would change.
    fft.nSize = 16; // another N in the engine: the pipeline below must not read it
    for (int n = 0; n < kMaxFFTSize; ++n)
        FFTData[n] = {3.5f, -1.0f};
    // These waves have no engine. The pipeline below is given N explicitly.
    CAnalysedWave wave1(nullptr), wave2(nullptr);
    ASSERT_TRUE(wave1.Open(dir.File("a.wav")));
    ASSERT_TRUE(wave2.Open(dir.File("b.wav")));
    SynthesisPipeline own;
    ASSERT_TRUE(own.IsReady());
    ASSERT_EQ(own.Run(c.N, wave1, c.nPos1, wave2, c.nPos2, c.mix, dir.File("own.wav"), out.data()),
              SynthStatus::Written);
    EXPECT_EQ(ReadWholeFile(dir.File("own.wav")), ReadWholeFile(dir.File("dialog.wav")));
    EXPECT_EQ(wave1.View().N, c.N);
    EXPECT_EQ(std::memcmp(wave1.Spectrum, dlg1.Spectrum, sizeof(SpectrumBin) * (c.N / 2)), 0);
    // The engine must still hold N = 16 and every marker value.
    bool untouched = fft.nSize == 16;
    for (int n = 0; n < kMaxFFTSize; ++n)
        untouched = untouched && FFTData[n].re == 3.5f && FFTData[n].im == -1.0f;
    EXPECT_TRUE(untouched) << "the engine's N and work buffer are not the pipeline's";
}

// PastTheEnd's window of 4096 at 2900 runs past the 3000 samples of a.wav, and at 2500 it starts
// at the very end of b.wav. FlatPhase2 reads the same position in both files.
INSTANTIATE_TEST_SUITE_P(
    Choices, PipelineTest,
    ::testing::Values(PipelineCase{"Ampl1Phase2", 256, {1, 2, 0.0f, 0}, 10, 200},
                      PipelineCase{"Ampl2Phase1KInvert", 1024, {2, 1, 0.25f, 1}, 0, 1400},
                      PipelineCase{"FlatPhase2", 64, {0, 2, 0.0f, 0}, 5, 5},
                      PipelineCase{"Ampl2ZeroPhase", 256, {2, 0, 0.5f, 1}, 100, 3},
                      PipelineCase{"FlatZero", 64, {0, 0, 0.0f, 0}, 0, 0},
                      PipelineCase{"PastTheEnd", 4096, {1, 1, -1.5f, 0}, 2900, 2500}),
    [](const auto& info) { return std::string(info.param.name); });

// The missing folder yields CannotCreate with out untouched, yet the spectra were already
// analysed. A failed Rename step yields CannotWrite and leaves neither the file nor a temporary
// behind.
TEST(PipelineFailures, AFileThatCannotBeCreatedIsReportedBeforeAnyMixing)
{
    TempDir dir;
    NoticeRecorder notices;
    WriteWholeFile(dir.File("a.wav"), Pcm16File(Signal(500, 0.1, 0.2, 3), 1));
    CXFFT& fft = SynthesisEngine();
    fft.nSize = 64;
    CAnalysedWave wave1(&fft), wave2(&fft);
    ASSERT_TRUE(wave1.Open(dir.File("a.wav")));
    ASSERT_TRUE(wave2.Open(dir.File("a.wav")));
    SynthesisPipeline pipeline(fft);
    std::vector<int16_t> out(kMaxFFTSize, 0x5A5A);
    EXPECT_EQ(pipeline.Run(wave1, 0, wave2, 0, MixSettings{}, dir.File("no/folder/out.wav"), out.data()),
              SynthStatus::CannotCreate);
    EXPECT_EQ(out[0], 0x5A5A) << "nothing mixed";
    EXPECT_GT(wave1.fMaxAmplitude, 1.0f) << "the spectra were analysed first";

    // The hook returns true only for the Rename step, which makes that step fail.
    SetSynthFaultHookForTesting([](SynthStep step, int) { return step == SynthStep::Rename; });
    EXPECT_EQ(pipeline.Run(wave1, 0, wave2, 0, MixSettings{}, dir.File("out.wav"), out.data()),
              SynthStatus::CannotWrite);
    // Clearing the hook keeps it from affecting later runs.
    SetSynthFaultHookForTesting({});
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.wav"}) << "no file and no temporary left";
}

// Rates must match exactly: 8000 and 8001 differ in either order.
TEST(PipelineRates, TwoRatesAreTwoRates)
{
    TempDir dir;
    WriteWholeFile(dir.File("a.wav"), Pcm16File(Signal(100, 0.1, 0.2, 3), 1, 8000));
    WriteWholeFile(dir.File("b.wav"), Pcm16File(Signal(100, 0.1, 0.2, 3), 1, 8001));
    CXWave a, b;
    ASSERT_TRUE(a.Open(dir.File("a.wav")));
    ASSERT_TRUE(b.Open(dir.File("b.wav")));
    EXPECT_EQ(CheckSampleRates(a, a), SynthCheck::Passed);
    EXPECT_EQ(CheckSampleRates(a, b), SynthCheck::RatesDiffer);
    EXPECT_EQ(CheckSampleRates(b, a), SynthCheck::RatesDiffer);
}

// Both files open comes first (the first file looked at first), then the memory.
TEST(PipelineSources, OpenFilesComeBeforeMemory)
{
    // A null or never-opened source gives SourcesMissing whatever the memory flag is. Only with
    // both open does the flag decide between NoMemory and Passed.
    TempDir dir;
    WriteWholeFile(dir.File("a.wav"), Pcm16File(Signal(100, 0.1, 0.2, 3), 1, 8000));
    CXWave open, closed;
    ASSERT_TRUE(open.Open(dir.File("a.wav")));
    for (const bool bMemory : {true, false}) {
        EXPECT_EQ(CheckSynthSources(nullptr, &open, bMemory), SynthCheck::SourcesMissing);
        EXPECT_EQ(CheckSynthSources(&open, nullptr, bMemory), SynthCheck::SourcesMissing);
        EXPECT_EQ(CheckSynthSources(&closed, &open, bMemory), SynthCheck::SourcesMissing);
        EXPECT_EQ(CheckSynthSources(&open, &closed, bMemory), SynthCheck::SourcesMissing);
    }
    EXPECT_EQ(CheckSynthSources(&open, &open, false), SynthCheck::NoMemory);
    EXPECT_EQ(CheckSynthSources(&open, &open, true), SynthCheck::Passed);
}

} // namespace
