// What the analysis hears in a file of several channels: the mean of the channels of each frame,
// so a tone comes out at its own bin (k * rate / N Hz) whatever the channel count and sample
// kind, and two channels that carry different tones each show at half their level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/xfft.h"
#include "sound/analysed_wave.h"
#include "support_wav.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);
constexpr uint32_t kRate = 44100;

// A sample kind: how a value x in [-1, 1) is stored, and the full scale that a stored value of
// 1.0 reaches on the 16-bit analysis scale.
struct SampleKindCase {
    const char* name;
    uint16_t nTag; // 1 PCM, 3 float
    uint16_t nBits;
    double fFullScale;
    std::function<void(Bytes&, double)> store;
};

void StoreInt(Bytes& b, int64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
}

const SampleKindCase kKinds[] = {
    {"U8", 1, 8, 127.0 * 256.0, [](Bytes& b, double x) { b.push_back(static_cast<uint8_t>(std::lround(x * 127) + 128)); }},
    {"Int16", 1, 16, 32767.0, [](Bytes& b, double x) { StoreInt(b, std::lround(x * 32767), 2); }},
    {"Int24", 1, 24, 8388607.0 / 256.0, [](Bytes& b, double x) { StoreInt(b, std::lround(x * 8388607), 3); }},
    {"Int32", 1, 32, 2147483647.0 / 65536.0,
     [](Bytes& b, double x) { StoreInt(b, std::llround(x * 2147483647.0), 4); }},
    {"Float32", 3, 32, 32768.0,
     [](Bytes& b, double x) {
         const float f = static_cast<float>(x);
         uint32_t u;
         std::memcpy(&u, &f, 4);
         AppendLE32(b, u);
     }},
    {"Float64", 3, 64, 32768.0,
     [](Bytes& b, double x) {
         uint64_t u;
         std::memcpy(&u, &x, 8);
         AppendLE32(b, static_cast<uint32_t>(u));
         AppendLE32(b, static_cast<uint32_t>(u >> 32));
     }},
};

// channel(c, frame) gives the value in [-1, 1) stored for channel c of a frame. Files of three or
// more channels use the extensible format record, as recorders write them.
Bytes BuildFile(const SampleKindCase& kind, uint16_t channels, int32_t frames,
                const std::function<double(int, int64_t)>& channel)
{
    Bytes data;
    for (int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            kind.store(data, channel(c, f));
    const uint16_t align = static_cast<uint16_t>(channels * kind.nBits / 8);
    const Bytes fmt = channels >= 3 ? ExtensibleFmtPayload(channels, kRate, align, kind.nBits, kind.nTag)
                                    : FmtPayload(kind.nTag, channels, kRate, align, kind.nBits);
    Bytes body = Chunk("fmt ", fmt);
    Append(body, Chunk("data", data));
    return Riff("WAVE", body);
}

double Tone(double bin, int N, int64_t frame, double level)
{
    return level * std::sin(2.0 * kPi * bin * static_cast<double>(frame) / N);
}

// The bin above 0 of the largest amplitude.
int PeakBin(const SpectrumBin* S, int N)
{
    int best = 1;
    for (int k = 2; k < N / 2; ++k)
        if (S[k].fAmplitude > S[best].fAmplitude)
            best = k;
    return best;
}
// The largest amplitude among the bins above 0 other than the given ones.
float LargestOther(const SpectrumBin* S, int N, const std::vector<int>& skip)
{
    float largest = 0.0f;
    for (int k = 1; k < N / 2; ++k) {
        bool skipped = false;
        for (int s : skip)
            skipped = skipped || s == k;
        if (!skipped)
            largest = std::max(largest, S[k].fAmplitude);
    }
    return largest;
}

struct ToneCase {
    SampleKindCase kind;
    uint16_t nChannels;
    int N;
};
void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.kind.name << " x" << c.nChannels << " N=" << c.N; }

class ToneAtItsBin : public ::testing::TestWithParam<ToneCase> {
protected:
    CXFFT fft;
    TempDir dir;
};

// The same tone of 1001 Hz (bin 93 of 4096 at 44.1 kHz) in every channel. The window starts
// past frame 0; at N = 65536 most of these files are too wide for the window buffer and the
// frames come from the file.
TEST_P(ToneAtItsBin, ComesOutAtItsBinWithItsLevel)
{
    const ToneCase& c = GetParam();
    const int bin = 93 * c.N / 4096;
    const int32_t nPos = 1234;
    const double level = 0.5;
    const std::string path = dir.File("tone.wav");
    WriteWholeFile(path, BuildFile(c.kind, c.nChannels, nPos + c.N + 100,
                                   [&](int, int64_t f) { return Tone(bin, c.N, f, level); }));
    NoticeRecorder notices;
    CAnalysedWave wave(&fft);
    ASSERT_TRUE(wave.Open(path));
    fft.nSize = c.N;
    wave.ComputeSpectrum(nPos);

    EXPECT_EQ(PeakBin(wave.Spectrum, c.N), bin) << "tone at " << bin * double(kRate) / c.N << " Hz";
    const double expected = level * c.kind.fFullScale * c.N / 2;
    EXPECT_NEAR(wave.Spectrum[bin].fAmplitude, expected, expected * 1e-3);
    EXPECT_LT(LargestOther(wave.Spectrum, c.N, {bin}), expected * 1e-2);
    EXPECT_TRUE(notices.texts.empty());
}

std::vector<ToneCase> ToneCases()
{
    std::vector<ToneCase> cases;
    for (const SampleKindCase& k : kKinds)
        for (uint16_t ch : {uint16_t{1}, uint16_t{2}, uint16_t{3}})
            for (int N : {4096, 65536})
                cases.push_back({k, ch, N});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ToneAtItsBin, ::testing::ValuesIn(ToneCases()),
                         [](const ::testing::TestParamInfo<ToneCase>& info) {
                             return std::string(info.param.kind.name) + "_" + std::to_string(info.param.nChannels) +
                                    "ch_N" + std::to_string(info.param.N);
                         });

// Left carries 1001 Hz, right 3219 Hz, both at half full scale: the spectrum holds both tones at
// their bins, each at half the level the same tone has in a mono file.
TEST(StereoChannelsDiffer, BothTonesShowAtHalfLevel)
{
    CXFFT fft;
    TempDir dir;
    const int N = 4096;
    const int binLeft = 93, binRight = 299;
    const SampleKindCase& int16 = kKinds[1];
    const int32_t frames = 10000;
    WriteWholeFile(dir.File("stereo.wav"), BuildFile(int16, 2, frames, [&](int c, int64_t f) {
                       return Tone(c == 0 ? binLeft : binRight, N, f, 0.5);
                   }));
    WriteWholeFile(dir.File("left.wav"),
                   BuildFile(int16, 1, frames, [&](int, int64_t f) { return Tone(binLeft, N, f, 0.5); }));
    WriteWholeFile(dir.File("right.wav"),
                   BuildFile(int16, 1, frames, [&](int, int64_t f) { return Tone(binRight, N, f, 0.5); }));
    fft.nSize = N;
    CAnalysedWave stereo(&fft), left(&fft), right(&fft);
    ASSERT_TRUE(stereo.Open(dir.File("stereo.wav")));
    ASSERT_TRUE(left.Open(dir.File("left.wav")));
    ASSERT_TRUE(right.Open(dir.File("right.wav")));
    stereo.ComputeSpectrum(500);
    left.ComputeSpectrum(500);
    right.ComputeSpectrum(500);

    const double monoLeft = left.Spectrum[binLeft].fAmplitude;
    const double monoRight = right.Spectrum[binRight].fAmplitude;
    EXPECT_NEAR(monoLeft, 0.5 * 32767 * N / 2, 0.5 * 32767 * N / 2 * 1e-3);
    EXPECT_NEAR(stereo.Spectrum[binLeft].fAmplitude, monoLeft / 2, monoLeft * 1e-3);
    EXPECT_NEAR(stereo.Spectrum[binRight].fAmplitude, monoRight / 2, monoRight * 1e-3);
    EXPECT_LT(LargestOther(stereo.Spectrum, N, {binLeft, binRight}), monoLeft * 1e-3);
}

} // namespace
