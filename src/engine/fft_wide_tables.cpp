// The twiddle tables of the wide transform, copied from CosTable. Compiled for the general x86-64
// baseline: the engine's constructor runs this on every processor.
#include "engine/fft_wide.h"

namespace fft_wide {

namespace {

// 6 values for each offset of each span below L.
constexpr int StartOf(int p)
{
    int start = 0;
    for (int span = 64; span < (1 << (2 * p)); span *= 4)
        start += 6 * (span / 4);
    return start;
}

static_assert(kSpanTwiddleStart[3] == StartOf(3) && kSpanTwiddleStart[4] == StartOf(4) &&
              kSpanTwiddleStart[5] == StartOf(5) && kSpanTwiddleStart[6] == StartOf(6) &&
              kSpanTwiddleStart[7] == StartOf(7) && kSpanTwiddleStart[8] == StartOf(8) &&
              kSpanTwiddleCount == StartOf(8) + 6 * 16384);

} // namespace

alignas(64) double SpanTwiddles[kSpanTwiddleCount];
alignas(64) double Span16Twiddles[3 * 2 * 2 * 4];

void BuildWideTwiddles()
{
    for (int p = 3, L = 64; L <= kMaxFFTSize; ++p, L *= 4) {
        double* w = SpanTwiddles + kSpanTwiddleStart[p];
        const int t = kMaxFFTSize / L;
        for (int j0 = 0; j0 < L / 4; j0 += 8) {
            for (int k = 1; k <= 3; ++k) {
                for (int e = 0; e < 8; ++e) {
                    const int m = k * (j0 + kLaneOffset[e]) * t; // below 49152
                    w[e] = CosTable[m];
                    w[8 + e] = NegSinTable[m];
                }
                w += 16;
            }
        }
    }

    double* w = Span16Twiddles;
    for (int k = 1; k <= 3; ++k) {
        for (int half = 0; half < 2; ++half) {
            // Offset 2*half (0 or 2) has no table twiddle; offset 2*half + 1 has.
            const int m = k * (2 * half + 1) * (kMaxFFTSize / 16);
            const double c = CosTable[m], s = NegSinTable[m];
            const double cos4[4] = {1.0, 1.0, c, c};
            const double sin4[4] = {0.0, 0.0, s, s};
            for (int i = 0; i < 4; ++i) {
                w[i] = cos4[i];
                w[4 + i] = sin4[i];
            }
            w += 8;
        }
    }
}

} // namespace fft_wide
