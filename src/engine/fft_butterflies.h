// The radix-4 butterflies of the FFT engine: a scalar form of each kind and SSE2 forms that work on
// two adjacent offsets at once. Every form gives the same single-precision results bit for bit:
// sums and differences in single precision, each twiddle product with its sum in double precision,
// rounded once. Internal to the engine; included by xfft.cpp only.
#pragma once

#include <climits>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/xfft.h"

namespace fft_kernels {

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

} // namespace fft_kernels
