#include "engine/xfft.h"

#include <climits>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

alignas(64) FFTComplex FFTData[kMaxFFTSize];
alignas(64) float CosTable[kCosTableSize];
const float* NegSinTable = CosTable + kCosTableSize - kMaxFFTSize;
float Cos45 = 0.0f;
float NegCos45 = 0.0f;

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

// The sums and differences shared by every butterfly, each part rounded to single precision.
struct Butterfly {
    FFTComplex y0, y1, y2, y3;
};

inline Butterfly Radix4(FFTComplex a0, FFTComplex a1, FFTComplex a2, FFTComplex a3)
{
    const float Are = a0.re + a2.re, Aim = a0.im + a2.im;
    const float Bre = a0.re - a2.re, Bim = a0.im - a2.im;
    const float Cre = a1.re + a3.re, Cim = a1.im + a3.im;
    const float Dre = a1.re - a3.re, Dim = a1.im - a3.im;
    Butterfly r;
    r.y0 = {Are + Cre, Aim + Cim};
    r.y1 = {Bre + Dim, Bim - Dre};
    r.y2 = {Are - Cre, Aim - Cim};
    r.y3 = {Bre - Dim, Bim + Dre};
    return r;
}

// y * (c + i*s) with both products and their sum in double precision, rounded once.
inline FFTComplex Twiddle(FFTComplex y, double c, double s)
{
    const double re = static_cast<double>(y.re) * c - static_cast<double>(y.im) * s;
    const double im = static_cast<double>(y.im) * c + static_cast<double>(y.re) * s;
    return {static_cast<float>(re), static_cast<float>(im)};
}

// Offset 0 of a group: the twiddles are all 1.
inline void ButterflyPlain(FFTComplex* x, int q)
{
    const Butterfly r = Radix4(x[0], x[q], x[2 * q], x[3 * q]);
    x[0] = r.y0;
    x[q] = r.y1;
    x[2 * q] = r.y2;
    x[3 * q] = r.y3;
}

// Offset q/2 of a group: the twiddles are (1-i)/sqrt2, -i and (-1-i)/sqrt2.
inline void ButterflyEighth(FFTComplex* x, int q, double c, double negC)
{
    const FFTComplex a0 = x[0], a1 = x[q], a2 = x[2 * q], a3 = x[3 * q];
    const Butterfly r = Radix4(a0, a1, a2, a3);
    const float Are = a0.re + a2.re, Aim = a0.im + a2.im;
    const float Cre = a1.re + a3.re, Cim = a1.im + a3.im;
    x[0] = r.y0;
    x[q] = {static_cast<float>((static_cast<double>(r.y1.re) + r.y1.im) * c),
            static_cast<float>((static_cast<double>(r.y1.im) - r.y1.re) * c)};
    x[2 * q] = {Aim - Cim, Cre - Are};
    x[3 * q] = {static_cast<float>((static_cast<double>(r.y3.im) - r.y3.re) * c),
                static_cast<float>((static_cast<double>(r.y3.re) + r.y3.im) * negC)};
}

// Any other offset of a group: output k = 1, 2, 3 multiplied by its table twiddle (ck, sk) = w[2k-2],
// w[2k-1].
inline void ButterflyTwiddled(FFTComplex* x, int q, const float* w)
{
    const Butterfly r = Radix4(x[0], x[q], x[2 * q], x[3 * q]);
    x[0] = r.y0;
    x[q] = Twiddle(r.y1, w[0], w[1]);
    x[2 * q] = Twiddle(r.y2, w[2], w[3]);
    x[3 * q] = Twiddle(r.y3, w[4], w[5]);
}

#if defined(__SSE2__)
// Two complex values per register: (re0, im0, re1, im1).
const __m128 kNegOddLanes = _mm_castsi128_ps(_mm_set_epi32(INT32_MIN, 0, INT32_MIN, 0));
const __m128d kNegLowLane = _mm_castsi128_pd(_mm_set_epi64x(0, INT64_MIN));

// y * (c + i*s) for one complex value held as doubles (re, im), w = (c, s): the products are
// exact in double, and re*c + (-(im*s)) is the same rounding as re*c - im*s.
inline __m128d TwiddleLane(__m128d y, __m128d w)
{
    const __m128d c = _mm_unpacklo_pd(w, w);
    const __m128d s = _mm_unpackhi_pd(w, w);
    const __m128d p = _mm_mul_pd(y, c);
    const __m128d q = _mm_mul_pd(_mm_shuffle_pd(y, y, 1), s); // (im*s, re*s)
    return _mm_add_pd(p, _mm_xor_pd(q, kNegLowLane));
}

// The two floats (c, s) at w in the low lanes.
inline __m128 LoadPair(const float* w)
{
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w)));
}

// Two adjacent values y (offsets j, j+1) times their twiddles, rounded once to single precision.
inline __m128 TwiddlePair(__m128 y, const float* w0, const float* w1)
{
    const __m128d lo = TwiddleLane(_mm_cvtps_pd(y), _mm_cvtps_pd(LoadPair(w0)));
    const __m128d hi = TwiddleLane(_mm_cvtps_pd(_mm_movehl_ps(y, y)),
                                   _mm_cvtps_pd(LoadPair(w1)));
    return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
}

// The general butterflies at offsets j and j+1 together; w points at offset j's six twiddles.
inline void ButterflyTwiddledPair(FFTComplex* x, int q, const float* w)
{
    float* p0 = &x[0].re;
    float* p1 = &x[q].re;
    float* p2 = &x[2 * q].re;
    float* p3 = &x[3 * q].re;
    const __m128 a0 = _mm_loadu_ps(p0), a1 = _mm_loadu_ps(p1);
    const __m128 a2 = _mm_loadu_ps(p2), a3 = _mm_loadu_ps(p3);
    const __m128 A = _mm_add_ps(a0, a2), B = _mm_sub_ps(a0, a2);
    const __m128 C = _mm_add_ps(a1, a3), D = _mm_sub_ps(a1, a3);
    // (D.im, -D.re): B plus it is B - i*D, B minus it is B + i*D (adding a negation is subtracting).
    const __m128 iD = _mm_xor_ps(_mm_shuffle_ps(D, D, _MM_SHUFFLE(2, 3, 0, 1)), kNegOddLanes);
    _mm_storeu_ps(p0, _mm_add_ps(A, C));
    _mm_storeu_ps(p1, TwiddlePair(_mm_add_ps(B, iD), w, w + 6));
    _mm_storeu_ps(p2, TwiddlePair(_mm_sub_ps(A, C), w + 2, w + 8));
    _mm_storeu_ps(p3, TwiddlePair(_mm_sub_ps(B, iD), w + 4, w + 10));
}

// Lane (re, im) of a pair held as doubles, times the twiddle w, rounded to single precision.
inline __m128 TwiddleHigh(__m128 y, const float* w)
{
    return _mm_cvtpd_ps(TwiddleLane(_mm_cvtps_pd(_mm_movehl_ps(y, y)), _mm_cvtps_pd(LoadPair(w))));
}

// A whole group of span 16: offsets 0 and 1, then 2 (the eighth-turn offset) and 3, two at a time.
// w holds the group's twiddles.
inline void ButterflySpan16(FFTComplex* x, const float* w)
{
    const __m128d negLow = kNegLowLane;
    const __m128d negHigh = _mm_castsi128_pd(_mm_set_epi64x(INT64_MIN, 0));
    const __m128d c45 = _mm_set1_pd(Cos45);
    const __m128d c45neg = _mm_set_pd(NegCos45, Cos45); // (c, -c)
    for (int j = 0; j < 4; j += 2) {
        float* p0 = &x[j].re;
        float* p1 = &x[j + 4].re;
        float* p2 = &x[j + 8].re;
        float* p3 = &x[j + 12].re;
        const __m128 a0 = _mm_loadu_ps(p0), a1 = _mm_loadu_ps(p1);
        const __m128 a2 = _mm_loadu_ps(p2), a3 = _mm_loadu_ps(p3);
        const __m128 A = _mm_add_ps(a0, a2), B = _mm_sub_ps(a0, a2);
        const __m128 C = _mm_add_ps(a1, a3), D = _mm_sub_ps(a1, a3);
        const __m128 iD = _mm_xor_ps(_mm_shuffle_ps(D, D, _MM_SHUFFLE(2, 3, 0, 1)), kNegOddLanes);
        const __m128 y1 = _mm_add_ps(B, iD), y2 = _mm_sub_ps(A, C), y3 = _mm_sub_ps(B, iD);
        _mm_storeu_ps(p0, _mm_add_ps(A, C));
        const float* wj = w + 6 * (j + 1); // offset j+1, the high lane
        if (j == 0) {
            // Offset 0 keeps y1 .. y3 as they are.
            _mm_storeu_ps(p1, _mm_movelh_ps(y1, TwiddleHigh(y1, wj)));
            _mm_storeu_ps(p2, _mm_movelh_ps(y2, TwiddleHigh(y2, wj + 2)));
            _mm_storeu_ps(p3, _mm_movelh_ps(y3, TwiddleHigh(y3, wj + 4)));
            continue;
        }
        // Offset 2: ((y1.re + y1.im) c, (y1.im - y1.re) c), (A.im - C.im, C.re - A.re) and
        // ((y3.im - y3.re) c, (y3.re + y3.im) (-c)), sums in double, each rounded once.
        const __m128d d1 = _mm_cvtps_pd(y1);
        const __m128d e1 = _mm_add_pd(d1, _mm_xor_pd(_mm_shuffle_pd(d1, d1, 1), negHigh));
        const __m128d d3 = _mm_cvtps_pd(y3);
        const __m128d e3 = _mm_add_pd(_mm_shuffle_pd(d3, d3, 1), _mm_xor_pd(d3, negLow));
        const __m128 As = _mm_shuffle_ps(A, A, _MM_SHUFFLE(2, 3, 0, 1));
        const __m128 Cs = _mm_shuffle_ps(C, C, _MM_SHUFFLE(2, 3, 0, 1));
        const __m128 e2 = _mm_move_ss(_mm_sub_ps(Cs, As), _mm_sub_ps(As, Cs));
        _mm_storeu_ps(p1, _mm_movelh_ps(_mm_cvtpd_ps(_mm_mul_pd(e1, c45)), TwiddleHigh(y1, wj)));
        _mm_storeu_ps(p2, _mm_movelh_ps(e2, TwiddleHigh(y2, wj + 2)));
        _mm_storeu_ps(p3, _mm_movelh_ps(_mm_cvtpd_ps(_mm_mul_pd(e3, c45neg)), TwiddleHigh(y3, wj + 4)));
    }
}

// A whole group of span 4 (four adjacent entries, offset 0 only).
inline void ButterflySpan4(FFTComplex* x)
{
    float* p = &x[0].re;
    const __m128 lo = _mm_loadu_ps(p), hi = _mm_loadu_ps(p + 4); // (a0, a1), (a2, a3)
    const __m128 sum = _mm_add_ps(lo, hi), diff = _mm_sub_ps(lo, hi); // (A, C), (B, D)
    const __m128 AB = _mm_movelh_ps(sum, diff);
    const __m128 CD = _mm_movehl_ps(diff, sum);
    // (C, i*D with its sign folded in): (C.re, C.im, D.im, -D.re).
    const __m128 CiD = _mm_xor_ps(_mm_shuffle_ps(CD, CD, _MM_SHUFFLE(2, 3, 1, 0)),
                                  _mm_castsi128_ps(_mm_set_epi32(INT32_MIN, 0, 0, 0)));
    _mm_storeu_ps(p, _mm_add_ps(AB, CiD));     // (y0, y1)
    _mm_storeu_ps(p + 4, _mm_sub_ps(AB, CiD)); // (y2, y3)
}
#else
inline void ButterflySpan4(FFTComplex* x) { ButterflyPlain(x, 1); }
#endif

// Offsets a .. b-1 of a group with the general butterfly; w holds the group's twiddles.
inline void ButterflyTwiddledRange(FFTComplex* x, int q, int a, int b, const float* w)
{
    int j = a;
#if defined(__SSE2__)
    for (; j + 1 < b; j += 2)
        ButterflyTwiddledPair(x + j, q, w + 6 * j);
#endif
    for (; j < b; ++j)
        ButterflyTwiddled(x + j, q, w + 6 * j);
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

// Base-4 digit reversal of i over `bits` bits (two bits per digit): reverse all bits, then swap
// the two bits of each digit back into their order.
inline unsigned ReverseDigits(unsigned i, int bits)
{
    unsigned r = i;
    r = ((r >> 1) & 0x55555555u) | ((r & 0x55555555u) << 1);
    r = ((r >> 2) & 0x33333333u) | ((r & 0x33333333u) << 2);
    r = ((r >> 4) & 0x0F0F0F0Fu) | ((r & 0x0F0F0F0Fu) << 4);
    r = ((r >> 8) & 0x00FF00FFu) | ((r & 0x00FF00FFu) << 8);
    r = (r >> 16) | (r << 16);
    r >>= 32 - bits;
    return ((r >> 1) & 0x55555555u) | ((r & 0x55555555u) << 1);
}

inline void Swap(FFTComplex& a, FFTComplex& b)
{
    const FFTComplex tmp = a;
    a = b;
    b = tmp;
}

// Reorders the N = 4^passes entries by base-4 digit reversal, swapping each pair once.
void DigitReverseSimple(FFTComplex* data, int N, int passes)
{
    const int bits = 2 * passes;
    for (int i = 1; i < N - 1; ++i) {
        const int k = static_cast<int>(ReverseDigits(static_cast<unsigned>(i), bits));
        if (i < k)
            Swap(data[i], data[k]);
    }
}

// The same permutation in tiles, for passes >= 4. An index is split into two top digits a, the
// middle digits m and two bottom digits b; its image is (rev b, rev m, rev a). All 256 entries that
// share m go to the 256 entries that share rev m, 16 rows of 16 adjacent entries each, so the
// swaps stay within two small tiles instead of jumping across the whole buffer.
void DigitReverseTiled(FFTComplex* data, int passes)
{
    static constexpr int kRev2[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    const int middleBits = 2 * (passes - 4);
    const int rowStride = 1 << (2 * (passes - 2)); // weight of the top two digits
    const int middleCount = 1 << middleBits;
    for (int m = 0; m < middleCount; ++m) {
        const int rm = middleBits ? static_cast<int>(ReverseDigits(static_cast<unsigned>(m), middleBits)) : 0;
        if (rm < m)
            continue; // swapped together with tile rm
        FFTComplex* tile = data + 16 * m;
        FFTComplex* image = data + 16 * rm;
        for (int a = 0; a < 16; ++a) {
            FFTComplex* row = tile + a * rowStride;
            const int ra = kRev2[a];
            for (int b = 0; b < 16; ++b) {
                const int i = a * rowStride + 16 * m + b;
                const int k = kRev2[b] * rowStride + 16 * rm + ra;
                if (rm != m || i < k)
                    Swap(row[b], image[kRev2[b] * rowStride + ra]);
            }
        }
    }
}

void DigitReverse(FFTComplex* data, int N, int passes)
{
    if (passes >= 4)
        DigitReverseTiled(data, passes);
    else
        DigitReverseSimple(data, N, passes);
}

} // namespace

CXFFT::CXFFT()
{
    const double twoPi = 8.0 * std::atan(1.0);
    for (int i = 0; i < kCosTableSize; ++i)
        CosTable[i] = static_cast<float>(std::cos(i * twoPi * (1.0 / 65536.0)));
    NegSinTable = CosTable + 16384;
    Cos45 = CosTable[8192];
    NegCos45 = -Cos45;
    BuildGroupTwiddles();
    nSize = 65536;
}

CXFFT::~CXFFT() = default;

void CXFFT::Transform()
{
    const int N = nSize;
    const int passes = PassCount(N);
    if (passes == 0) {
        // Not a supported length: clear what a transform of this length would have written.
        for (int n = 0; n < N && n < kMaxFFTSize; ++n)
            FFTData[n] = {0.0f, 0.0f};
        return;
    }
    TransformGroup(FFTData, N);
    DigitReverse(FFTData, N, passes);
}
