// Plans over buffers of their callers: the same bits as the engine's façade, for every length and
// for the analysis and the mixing built on them, with the process-wide buffer left alone; and the
// same bits again when plans of different lengths run on several threads at once.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "engine/fft_plan.h"
#include "engine/mixing.h"
#include "engine/spectrum.h"
#include "support_engine.h"

namespace {

// Whole numbers in the signed 16-bit range as real parts, written into a vector the caller owns
// rather than FFTData.
std::vector<FFTComplex> RandomSamples(std::mt19937& rng, int N)
{
    std::uniform_int_distribution<int> sample(-32768, 32767);
    std::vector<FFTComplex> x(static_cast<size_t>(N));
    for (FFTComplex& c : x)
        c = {static_cast<float>(sample(rng)), 0.0f};
    return x;
}

// Bytewise, so results must agree bit for bit, signs of zero included.
bool SameBits(const void* a, const void* b, size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

// The process-wide buffer filled with a pattern that no computation here writes.
void MarkFFTData()
{
    // Real parts of -7.25 and each index as the imaginary part; FFTDataMarked afterwards shows the
    // plan's path wrote no entry of the global buffer.
    for (int n = 0; n < kMaxFFTSize; ++n)
        FFTData[n] = {-7.25f, static_cast<float>(n)};
}

bool FFTDataMarked()
{
    for (int n = 0; n < kMaxFFTSize; ++n)
        if (FFTData[n].re != -7.25f || FFTData[n].im != static_cast<float>(n))
            return false;
    return true;
}

class PlanBySize : public ::testing::TestWithParam<int> {};

TEST_P(PlanBySize, TransformsTheCallersBufferAsTheEngineTransformsFFTData)
{
    const int N = GetParam();
    std::mt19937 rng(N);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<FFTComplex> input(static_cast<size_t>(N));
    for (FFTComplex& c : input)
        c = {u(rng), u(rng)};

    // Sets the engine's length to N and restores the previous one when the test ends.
    ScopedSize size(N);
    std::copy(input.begin(), input.end(), FFTData);
    TestEngine().Transform();
    const std::vector<FFTComplex> expected(FFTData, FFTData + N);

    // Marked only after the expected values are copied out, since the engine's transform works in
    // FFTData.
    MarkFFTData();
    FftBuffer buffer = MakeFftBuffer(N);
    std::copy(input.begin(), input.end(), buffer.get());
    const FftPlan plan(N);
    EXPECT_TRUE(plan.IsSupported());
    plan.Transform(buffer.get());
    EXPECT_TRUE(SameBits(buffer.get(), expected.data(), sizeof(FFTComplex) * static_cast<size_t>(N)));
    EXPECT_TRUE(FFTDataMarked());
}

TEST_P(PlanBySize, AnalysisAndMixingOnTheCallersBufferEqualTheEngines)
{
    const int N = GetParam();
    // Only the first N/2 bins are compared: a window analysis fills N/2 bins, as the threads test
    // sizes them, while the engine vectors are kSpectrumBins long.
    const int H = N / 2;
    std::mt19937 rng(N + 1);
    const std::vector<FFTComplex> one = RandomSamples(rng, N), two = RandomSamples(rng, N);

    // The engine's way: windows through FFTData at nSize.
    ScopedSize size(N);
    std::vector<SpectrumBin> e1(static_cast<size_t>(kSpectrumBins)), e2(e1.size());
    SpectrumExtremes x1{}, x2{};
    std::copy(one.begin(), one.end(), FFTData);
    AnalyseSpectrum(TestEngine(), e1.data(), x1);
    std::copy(two.begin(), two.end(), FFTData);
    AnalyseSpectrum(TestEngine(), e2.data(), x2);
    std::vector<int16_t> expected(static_cast<size_t>(N));
    const MixSettings mix{2, 1, 0.25f, 1};
    // The mix works on copies, so e1 and e2 stay as analysed for the later comparison.
    std::vector<SpectrumBin> m1 = e1, m2 = e2;
    MixSpectra(TestEngine(), mix, m1.data(), m2.data(), expected.data());

    // A plan with buffers of its own.
    MarkFFTData();
    const FftPlan plan(N);
    FftBuffer work = MakeFftBuffer(N);
    std::vector<SpectrumBin> p1(e1.size()), p2(e1.size());
    SpectrumExtremes y1{}, y2{};
    std::copy(one.begin(), one.end(), work.get());
    AnalyseWindow(plan, work.get(), p1.data(), y1);
    std::copy(two.begin(), two.end(), work.get());
    AnalyseWindow(plan, work.get(), p2.data(), y2);
    EXPECT_TRUE(SameBits(p1.data(), e1.data(), sizeof(SpectrumBin) * static_cast<size_t>(H)));
    EXPECT_TRUE(SameBits(p2.data(), e2.data(), sizeof(SpectrumBin) * static_cast<size_t>(H)));
    EXPECT_TRUE(SameBits(&y1, &x1, sizeof y1));
    EXPECT_TRUE(SameBits(&y2, &x2, sizeof y2));
    std::vector<int16_t> samples(static_cast<size_t>(N));
    // The plan form of MixSpectra takes its work buffer from the caller, where the engine form
    // uses FFTData.
    MixSpectra(plan, mix, p1.data(), p2.data(), work.get(), samples.data());
    EXPECT_EQ(samples, expected);
    EXPECT_TRUE(FFTDataMarked());
}

INSTANTIATE_TEST_SUITE_P(EveryLength, PlanBySize, ::testing::ValuesIn(kAllSizes));

TEST(PlanLengths, OnlyPowersOfFourFrom16To65536AreTransformed)
{
    // 8, 32 and 128 are powers of two but not of four, 4095 misses by one and 131072 is above
    // 65536; zero and negatives are refused too.
    for (int N : {-4, 0, 1, 4, 8, 32, 128, 1000, 4095, 131072}) {
        EXPECT_FALSE(IsFftLength(N)) << N;
        EXPECT_FALSE(FftPlan(N).IsSupported()) << N;
    }
    for (int N : kAllSizes)
        EXPECT_TRUE(IsFftLength(N)) << N;
}

TEST(PlanLengths, AnUnsupportedLengthClearsItsEntriesLikeTheEngine)
{
    for (int N : {8, 100, 1000}) {
        // Four extra entries, so any write past N would show.
        FftBuffer buffer = MakeFftBuffer(N + 4);
        for (int n = 0; n < N + 4; ++n)
            buffer[n] = {1.0f, 2.0f};
        FftPlan(N).Transform(buffer.get());
        for (int n = 0; n < N; ++n)
            ASSERT_TRUE(buffer[n].re == 0.0f && buffer[n].im == 0.0f) << N << " " << n;
        for (int n = N; n < N + 4; ++n)
            ASSERT_TRUE(buffer[n].re == 1.0f && buffer[n].im == 2.0f) << N << " " << n;
    }
}

// Threads analysing at different lengths at once, each over its own buffers, get what one thread
// gets alone: nothing the plans share is written while they run.
TEST(PlansOnThreads, DifferentLengthsAtOnceGiveTheSameBitsAsAlone)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 6;
    const int sizes[kThreads] = {65536, 1024, 16384, 64};
    std::vector<std::vector<FFTComplex>> inputs;
    std::vector<std::vector<SpectrumBin>> alone;
    // The results for one length alone are computed one after another on this thread before any
    // other thread starts.
    for (int t = 0; t < kThreads; ++t) {
        std::mt19937 rng(100 + t);
        inputs.push_back(RandomSamples(rng, sizes[t]));
        FftBuffer work = MakeFftBuffer(sizes[t]);
        std::copy(inputs[t].begin(), inputs[t].end(), work.get());
        std::vector<SpectrumBin> bins(static_cast<size_t>(sizes[t] / 2));
        SpectrumExtremes extremes{};
        AnalyseWindow(FftPlan(sizes[t]), work.get(), bins.data(), extremes);
        alone.push_back(bins);
    }

    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value so each thread has its own index. Everything else is shared by
        // reference, but each thread writes only its own mismatches entry.
        threads.emplace_back([&, t] {
            const FftPlan plan(sizes[t]);
            FftBuffer work = MakeFftBuffer(sizes[t]);
            std::vector<SpectrumBin> bins(static_cast<size_t>(sizes[t] / 2));
            // Several rounds give the threads' analyses more chances to overlap in time.
            for (int round = 0; round < kRounds; ++round) {
                std::copy(inputs[t].begin(), inputs[t].end(), work.get());
                SpectrumExtremes extremes{};
                AnalyseWindow(plan, work.get(), bins.data(), extremes);
                if (!SameBits(bins.data(), alone[t].data(), sizeof(SpectrumBin) * bins.size()))
                    ++mismatches[t];
            }
        });
    }
    // Joined before mismatches is read, so every count is final.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(mismatches[t], 0) << "N = " << sizes[t];
}

} // namespace
