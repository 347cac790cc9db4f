#include "engine/xfft.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "engine/fft_butterflies.h"
#include "engine/fft_plan.h"
#include "engine/fft_paths.h"
#include "engine/fft_reorder.h"
#include "engine/fft_wide.h"

alignas(64) FFTComplex FFTData[kMaxFFTSize];
alignas(64) float CosTable[kCosTableSize];
const float* NegSinTable = CosTable + kCosTableSize - kMaxFFTSize;
float Cos45 = 0.0f;
float NegCos45 = 0.0f;

using namespace fft_kernels;

namespace {

// The table twiddles of every group span L = 16 .. 65536, laid out per offset j as
// {c1, s1, c2, s2, c3, s3} with ck = CosTable[k*j*t] and sk = NegSinTable[k*j*t], t = 65536 / L,
// so that a group reads them in order. Copies of table values, built with the table.
constexpr int kTwiddleFloats = 6 * (4 + 16 + 64 + 256 + 1024 + 4096 + 16384);
alignas(64) float GroupTwiddles[kTwiddleFloats];

// Start of span L's twiddles in GroupTwiddles: the spans below it come first.
int TwiddleOffset(int L)
{
    int offset = 0;
    for (int span = 16; span < L; span *= 4)
        offset += 6 * (span / 4);
    return offset;
}

void BuildGroupTwiddles()
{
    for (int L = 16; L <= kMaxFFTSize; L *= 4) {
        float* w = GroupTwiddles + TwiddleOffset(L);
        const int t = kMaxFFTSize / L;
        for (int j = 0; j < L / 4; ++j) {
            for (int k = 1; k <= 3; ++k) {
                w[6 * j + 2 * (k - 1)] = CosTable[k * j * t];
                w[6 * j + 2 * (k - 1) + 1] = NegSinTable[k * j * t];
            }
        }
    }
}

// Number of radix-4 passes for N = 4^P, or 0 for a length the engine does not transform.
int PassCount(int N)
{
    switch (N) {
    case 16: return 2;
    case 64: return 3;
    case 256: return 4;
    case 1024: return 5;
    case 4096: return 6;
    case 16384: return 7;
    case 65536: return 8;
    default: return 0;
    }
}


// Every butterfly of one group of span L (all offsets j = 0 .. L/4-1). The twiddles depend on L
// only, not on the transform length.
void GroupPass(FFTComplex* x, int L)
{
    const int q = L / 4;
    ButterflyPlain(x, q);
    if (q < 4)
        return; // L = 4: offset 0 is the only one
    const float* w = GroupTwiddles + TwiddleOffset(L);
    const int h = q / 2;
    ButterflyTwiddledRange(x, q, 1, h, w);
    ButterflyEighth(x + h, q, Cos45, NegCos45);
    ButterflyTwiddledRange(x, q, h + 1, q, w);
}

// The passes from span L down to 4 over one group, depth first: after a group's butterflies its
// four quarters are independent transforms of span L/4, so each is finished while it is still in
// cache. Every butterfly sees exactly the inputs it would see pass by pass, so the results are the
// same as running the passes one after another over all groups.
void TransformGroup(FFTComplex* x, int L)
{
#if defined(__SSE2__)
    if (L == 16) {
        ButterflySpan16(x, GroupTwiddles);
        for (int s = 0; s < 4; ++s)
            ButterflySpan4(x + 4 * s);
        return;
    }
#endif
    GroupPass(x, L);
    const int q = L / 4;
    if (q == 4) {
        for (int s = 0; s < 4; ++s)
            ButterflySpan4(x + 4 * s);
        return;
    }
    if (q < 4)
        return;
    for (int s = 0; s < 4; ++s)
        TransformGroup(x + s * q, q);
}


bool ProcessorHasWide()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    return fft_wide::WideCodeBuilt && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

// The path every transform takes: the widest one the processor has once the tables are built.
// Changed only by SelectFftPath (tests and benchmarks).
std::atomic<FftPath> ActivePath{FftPath::Baseline};

std::once_flag TablesBuilt;

void BuildTables()
{
    const double twoPi = 8.0 * std::atan(1.0);
    for (int i = 0; i < kCosTableSize; ++i)
        CosTable[i] = static_cast<float>(std::cos(i * twoPi * (1.0 / 65536.0)));
    NegSinTable = CosTable + 16384;
    Cos45 = CosTable[8192];
    NegCos45 = -Cos45;
    BuildGroupTwiddles();
    fft_wide::BuildWideTwiddles();
    ActivePath = ProcessorHasWide() ? FftPath::Wide : FftPath::Baseline;
}

} // namespace

bool FftPathAvailable(FftPath path)
{
    return path == FftPath::Baseline || ProcessorHasWide();
}

FftPath ActiveFftPath()
{
    return ActivePath;
}

bool SelectFftPath(FftPath path)
{
    EnsureFftTables(); // so that building the tables later does not undo the choice
    if (!FftPathAvailable(path))
        return false;
    ActivePath = path;
    return true;
}

void EnsureFftTables() { std::call_once(TablesBuilt, BuildTables); }

bool IsFftLength(int N) { return PassCount(N) > 0; }

FftPlan::FftPlan(int N) : nSize(N), nPasses(PassCount(N)) { EnsureFftTables(); }

void FftPlan::Transform(FFTComplex* data) const
{
    const int N = nSize;
    if (nPasses == 0) {
        // Not a supported length: clear what a transform of this length would have written.
        for (int n = 0; n < N && n < kMaxFFTSize; ++n)
            data[n] = {0.0f, 0.0f};
        return;
    }
    if (ActivePath.load(std::memory_order_relaxed) == FftPath::Wide) {
        fft_wide::TransformWide(data, N, nPasses);
        return;
    }
    TransformGroup(data, N);
    DigitReverse(data, N, nPasses);
}

CXFFT::CXFFT()
{
    EnsureFftTables();
    nSize = 65536;
}

CXFFT::~CXFFT() = default;

void CXFFT::Transform() { FftPlan(nSize).Transform(FFTData); }
