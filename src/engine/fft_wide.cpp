// The wide transform: AVX2 butterflies eight offsets at a time, products in double precision with
// fused multiply-adds; the last two passes and the digit reversal are in fft_wide_finish.cpp.
//
// Compiled with -mavx2 -mfma and run only where the processor has both (see fft_paths.h). This file
// includes no header with inline code other than the intrinsics, so nothing compiled for AVX2 can
// stand in for a baseline function.
//
// Why the results equal the baseline's bit for bit: sums and differences of single-precision values
// are rounded to single precision as before. Each twiddle product multiplies two single-precision
// values, which is exact in double precision, so round(a*c - b*s) computed as fmsub(a, c, b*s) (the
// product b*s exact, then one rounding of the exact sum) is the same double as round(round(a*c) -
// round(b*s)), signed zeros included; it is rounded once more to single precision when stored.
#include "engine/fft_wide.h"

#if defined(__AVX2__) && defined(__FMA__)
#include <immintrin.h>

namespace fft_wide {
namespace {

// ---- Passes of span 64 and above: eight offsets per step, real and imaginary parts apart. ------
//
// Between the first pass and the last two, the buffer is held in blocks of eight entries (one cache
// line): the eight real parts, then the eight imaginary parts, entry 8b + kLaneOffset[e] of the
// block in lane e. The first pass reads the interleaved entries, the last two passes write them
// back interleaved, and no pass between them needs to shuffle.

enum class Layout { Interleaved, Blocks };

// The twiddles of span L (a power of four from 64 to 65536).
inline const double* TwiddlesOf(int L)
{
    return SpanTwiddles + kSpanTwiddleStart[__builtin_ctz(static_cast<unsigned>(L)) / 2];
}

// Splits the eight entries at p into their real and imaginary parts, lanes in kLaneOffset order.
template <Layout In>
inline void LoadSplit(const float* p, __m256& re, __m256& im)
{
    if constexpr (In == Layout::Interleaved) {
        const __m256 lo = _mm256_loadu_ps(p), hi = _mm256_loadu_ps(p + 8);
        re = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
        im = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
    } else {
        re = _mm256_load_ps(p);
        im = _mm256_load_ps(p + 8);
    }
}


// Four single-precision values at p as doubles. The instruction is written out: left to itself
// the compiler turns a store and a load back into register moves.
inline __m256d ToDoubleFromMemory(const float* p)
{
    __m256d r;
    asm("vcvtps2pd %1, %0" : "=x"(r) : "m"(*reinterpret_cast<const __m128*>(p)));
    return r;
}

// The products of one block: the sums y1, y2, y3 of its butterflies (each as eight real parts,
// then eight imaginary parts, at y) times their twiddles, in double precision four lanes at a time,
// rounded to single precision and stored at p[0], p[1], p[2]; w holds for each k eight cosines,
// then eight negated sines. The sums are read from memory: converting four values to double
// precision straight from memory runs about twice as fast on this processor as converting them
// from a register, and the upper half then needs no extraction, which competes for the same unit.
inline void BlockProducts(float* const* p, const float* y, const double* w)
{
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
#pragma GCC unroll 2
        for (int half = 0; half < 2; ++half) {
            const __m256d r = ToDoubleFromMemory(y + 16 * k + 4 * half);
            const __m256d i = ToDoubleFromMemory(y + 16 * k + 8 + 4 * half);
            const double* wk = w + 16 * k + 4 * half;
            const __m256d cd = _mm256_load_pd(wk), sd = _mm256_load_pd(wk + 8);
            _mm_store_ps(p[k] + 4 * half, _mm256_cvtpd_ps(_mm256_fmsub_pd(r, cd, _mm256_mul_pd(i, sd))));
            _mm_store_ps(p[k] + 8 + 4 * half, _mm256_cvtpd_ps(_mm256_fmadd_pd(i, cd, _mm256_mul_pd(r, sd))));
        }
    }
}

// The butterflies' sums of the block at p0 (offsets j .. j+7 of a group whose quarters are 2q
// floats apart): the first outputs stored at p0, the sums y1, y2, y3 parked at y for the products
// (eight real parts, then eight imaginary parts each). For the block at offset q/2, lane 0's
// eighth-turn results go to eighth (real, imaginary for k = 1, 2, 3).
template <Layout In>
__attribute__((always_inline)) inline void BlockSums(float* p0, int q, float* y, bool atEighth, float* eighth,
                                                     double c45, double negC45)
{
    __m256 r[4], i[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
        LoadSplit<In>(p0 + 2 * k * q, r[k], i[k]);
    const __m256 Ar = _mm256_add_ps(r[0], r[2]), Ai = _mm256_add_ps(i[0], i[2]);
    const __m256 Br = _mm256_sub_ps(r[0], r[2]), Bi = _mm256_sub_ps(i[0], i[2]);
    const __m256 Cr = _mm256_add_ps(r[1], r[3]), Ci = _mm256_add_ps(i[1], i[3]);
    const __m256 Dr = _mm256_sub_ps(r[1], r[3]), Di = _mm256_sub_ps(i[1], i[3]);
    const __m256 y1r = _mm256_add_ps(Br, Di), y1i = _mm256_sub_ps(Bi, Dr);
    const __m256 y3r = _mm256_sub_ps(Br, Di), y3i = _mm256_add_ps(Bi, Dr);
    _mm256_store_ps(p0, _mm256_add_ps(Ar, Cr));
    _mm256_store_ps(p0 + 8, _mm256_add_ps(Ai, Ci));
    _mm256_store_ps(y, y1r);
    _mm256_store_ps(y + 8, y1i);
    _mm256_store_ps(y + 16, _mm256_sub_ps(Ar, Cr));
    _mm256_store_ps(y + 24, _mm256_sub_ps(Ai, Ci));
    _mm256_store_ps(y + 32, y3r);
    _mm256_store_ps(y + 40, y3i);
    if (atEighth) {
        // The eighth-turn twiddles, sums in double, each rounded once.
        const double a = _mm256_cvtss_f32(y1r), b = _mm256_cvtss_f32(y1i);
        const double e = _mm256_cvtss_f32(y3r), f = _mm256_cvtss_f32(y3i);
        eighth[0] = static_cast<float>((a + b) * c45);
        eighth[1] = static_cast<float>((b - a) * c45);
        eighth[2] = _mm256_cvtss_f32(Ai) - _mm256_cvtss_f32(Ci);
        eighth[3] = _mm256_cvtss_f32(Cr) - _mm256_cvtss_f32(Ar);
        eighth[4] = static_cast<float>((f - e) * c45);
        eighth[5] = static_cast<float>((e + f) * negC45);
    }
}

// One pass of span L = 4q (q >= 16) over `groups` adjacent groups from x, written in blocks. w
// holds the span's twiddles. The sums and differences run on all eight lanes of a block at once;
// the products, which need double precision, on four. Software pipelined: each round computes the
// sums of the next block while the products of the current one run, the sums parked in a small
// buffer, so that the processor always has independent work beside each block's long chain of
// conversions and products.
template <Layout In>
void PassWide(float* x, int q, int groups, const double* w, double c45, double negC45)
{
    const int h = q / 2;
    const int blocks = groups * (q / 8);
    alignas(32) float ys[2][48];
    // Lane 0 of the block at offset q/2, written by its sums one round before its products read
    // it; no other block of the group writes it in between.
    float eighth[6] = {};
    // Block t is offsets j .. j+7 of its group, at p0; the next block follows 16 floats on, or at
    // the start of the next group, 8q floats after this group's start.
    float* p0 = x;
    int j = 0;
    BlockSums<In>(p0, q, ys[0], false, eighth, c45, negC45);
    for (int t = 0; t < blocks; ++t) {
        const bool last = j + 8 == q;
        const int nj = last ? 0 : j + 8;
        float* const next = p0 + 16 + (last ? 6 * q : 0);
        if (t + 1 < blocks)
            BlockSums<In>(next, q, ys[(t + 1) & 1], nj == h, eighth, c45, negC45);
        float* const p[3] = {p0 + 2 * q, p0 + 4 * q, p0 + 6 * q};
        const float* y = ys[t & 1];
        BlockProducts(p, y, w + 6 * j);
        if (j == 0) {
            // Offset 0 (lane 0 of the first block): no multiplication.
            for (int k = 0; k < 3; ++k)
                p[k][0] = y[16 * k], p[k][8] = y[16 * k + 8];
        } else if (j == h) {
            for (int k = 0; k < 3; ++k)
                p[k][0] = eighth[2 * k], p[k][8] = eighth[2 * k + 1];
        }
        p0 = next, j = nj;
    }
}

// The passes below span L, down to 64, over the group at x whose pass of span L is done. A group
// of up to 1024 entries (8 KB) stays in the first-level cache, so each of its passes runs over all
// its groups in one go, which keeps the pipeline of the pass full (a group of span 64 has only two
// blocks). Larger groups go depth first: each quarter is finished while it is still in cache.
void PassesBelow(float* x, int L, double c45, double negC45)
{
    const int q = L / 4;
    if (L <= 1024) {
        for (int span = q; span >= 64; span /= 4)
            PassWide<Layout::Blocks>(x, span / 4, L / span, TwiddlesOf(span), c45, negC45);
        return;
    }
    for (int s = 0; s < 4; ++s) {
        float* quarter = x + 2 * s * q;
        PassWide<Layout::Blocks>(quarter, q / 4, 1, TwiddlesOf(q), c45, negC45);
        PassesBelow(quarter, q, c45, negC45);
    }
}

// ---- The last two passes (spans 16 and 4) of one group of 16 entries, in registers. ------------

// Four complex values per register (re, im, re, im, ...); as doubles, one complex value per 64 bits.
inline void Transpose4(__m256& v0, __m256& v1, __m256& v2, __m256& v3)
{
    const __m256d a = _mm256_castps_pd(v0), b = _mm256_castps_pd(v1);
    const __m256d c = _mm256_castps_pd(v2), d = _mm256_castps_pd(v3);
    const __m256d t0 = _mm256_unpacklo_pd(a, b), t1 = _mm256_unpackhi_pd(a, b);
    const __m256d t2 = _mm256_unpacklo_pd(c, d), t3 = _mm256_unpackhi_pd(c, d);
    v0 = _mm256_castpd_ps(_mm256_permute2f128_pd(t0, t2, 0x20));
    v1 = _mm256_castpd_ps(_mm256_permute2f128_pd(t1, t3, 0x20));
    v2 = _mm256_castpd_ps(_mm256_permute2f128_pd(t0, t2, 0x31));
    v3 = _mm256_castpd_ps(_mm256_permute2f128_pd(t1, t3, 0x31));
}

// The plain radix-4 butterfly on four registers, each lane on its own: a0 .. a3 become y0 .. y3.
// Returns A and C too (the eighth-turn offset needs them).
inline void Radix4(__m256& a0, __m256& a1, __m256& a2, __m256& a3, __m256& A, __m256& C)
{
    const __m256 negAll = _mm256_set1_ps(-0.0f);
    A = _mm256_add_ps(a0, a2);
    C = _mm256_add_ps(a1, a3);
    const __m256 B = _mm256_sub_ps(a0, a2), D = _mm256_sub_ps(a1, a3);
    const __m256 Dsw = _mm256_permute_ps(D, _MM_SHUFFLE(2, 3, 0, 1)); // (D.im, D.re)
    a0 = _mm256_add_ps(A, C);
    // addsub: even lanes subtract, odd lanes add; x - (-y) is x + y exactly.
    a1 = _mm256_addsub_ps(B, _mm256_xor_ps(Dsw, negAll)); // (B.re + D.im, B.im - D.re)
    a2 = _mm256_sub_ps(A, C);
    a3 = _mm256_addsub_ps(B, Dsw); // (B.re - D.im, B.im + D.re)
}

// Two complex values (re, im, re, im) as doubles times (c, c, c', c') + i (s, s, s', s').
inline __m256d TwiddlePairs(__m256d v, const double* w)
{
    const __m256d sw = _mm256_permute_pd(v, 0x5); // (im, re, im, re)
    return _mm256_fmaddsub_pd(v, _mm256_load_pd(w), _mm256_mul_pd(sw, _mm256_load_pd(w + 4)));
}

// The last two passes of the 16 entries at src, written interleaved to dst (which may be src) with
// the group's own two digits reversed: entry 4s + k of the group's natural result order goes to
// 4k + s.
template <Layout In>
inline void Span16(const float* src, float* dst, __m256d c45, __m256d c45neg)
{
    const __m256d negHigh = _mm256_castsi256_pd(_mm256_set_epi64x(INT64_MIN, 0, INT64_MIN, 0));
    const __m256d negLow = _mm256_castsi256_pd(_mm256_set_epi64x(0, INT64_MIN, 0, INT64_MIN));
    __m256 v0, v1, v2, v3;
    if constexpr (In == Layout::Interleaved) {
        v0 = _mm256_loadu_ps(src), v1 = _mm256_loadu_ps(src + 8);
        v2 = _mm256_loadu_ps(src + 16), v3 = _mm256_loadu_ps(src + 24);
    } else {
        // Two blocks: lanes (0, 1, 4, 5 | 2, 3, 6, 7); unpacking re with im gives entries 0 .. 3
        // and 4 .. 7 of each.
        const __m256 re0 = _mm256_load_ps(src), im0 = _mm256_load_ps(src + 8);
        const __m256 re1 = _mm256_load_ps(src + 16), im1 = _mm256_load_ps(src + 24);
        v0 = _mm256_unpacklo_ps(re0, im0), v1 = _mm256_unpackhi_ps(re0, im0);
        v2 = _mm256_unpacklo_ps(re1, im1), v3 = _mm256_unpackhi_ps(re1, im1);
    }
    __m256 A, C;
    Radix4(v0, v1, v2, v3, A, C); // span 16: offset j in lane j

    const double* w = Span16Twiddles;
    // y1: offset 1 and 3 from the table, offset 2 ((re + im) c, (im - re) c).
    {
        const __m256d lo = _mm256_cvtps_pd(_mm256_castps256_ps128(v1));
        const __m256d hi = _mm256_cvtps_pd(_mm256_extractf128_ps(v1, 1));
        const __m256d eighth = _mm256_mul_pd(
            _mm256_add_pd(hi, _mm256_xor_pd(_mm256_permute_pd(hi, 0x5), negHigh)), c45);
        const __m256d outHi = _mm256_blend_pd(eighth, TwiddlePairs(hi, w + 8), 0xC);
        const __m256 out = _mm256_set_m128(_mm256_cvtpd_ps(outHi), _mm256_cvtpd_ps(TwiddlePairs(lo, w)));
        v1 = _mm256_blend_ps(out, v1, 0x03);
    }
    // y2: offsets 1 and 3 from the table, offset 2 (A.im - C.im, C.re - A.re) in single precision.
    {
        w += 16;
        const __m256d lo = _mm256_cvtps_pd(_mm256_castps256_ps128(v2));
        const __m256d hi = _mm256_cvtps_pd(_mm256_extractf128_ps(v2, 1));
        const __m256 out = _mm256_set_m128(_mm256_cvtpd_ps(TwiddlePairs(hi, w + 8)),
                                           _mm256_cvtpd_ps(TwiddlePairs(lo, w)));
        const __m256 As = _mm256_permute_ps(A, _MM_SHUFFLE(2, 3, 0, 1));
        const __m256 Cs = _mm256_permute_ps(C, _MM_SHUFFLE(2, 3, 0, 1));
        const __m256 eighth = _mm256_blend_ps(_mm256_sub_ps(As, Cs), _mm256_sub_ps(Cs, As), 0xAA);
        v2 = _mm256_blend_ps(_mm256_blend_ps(out, v2, 0x03), eighth, 0x30);
    }
    // y3: offsets 1 and 3 from the table, offset 2 ((im - re) c, (re + im) (-c)).
    {
        w += 16;
        const __m256d lo = _mm256_cvtps_pd(_mm256_castps256_ps128(v3));
        const __m256d hi = _mm256_cvtps_pd(_mm256_extractf128_ps(v3, 1));
        const __m256d eighth = _mm256_mul_pd(
            _mm256_add_pd(_mm256_permute_pd(hi, 0x5), _mm256_xor_pd(hi, negLow)), c45neg);
        const __m256d outHi = _mm256_blend_pd(eighth, TwiddlePairs(hi, w + 8), 0xC);
        const __m256 out = _mm256_set_m128(_mm256_cvtpd_ps(outHi), _mm256_cvtpd_ps(TwiddlePairs(lo, w)));
        v3 = _mm256_blend_ps(out, v3, 0x03);
    }

    // Span 4: group s is register s, entry k of it lane k. After the transpose register k holds
    // entry k of every group (lane s), and the butterflies run across registers.
    Transpose4(v0, v1, v2, v3);
    Radix4(v0, v1, v2, v3, A, C);
    // Register k now holds result 4s + k in lane s: stored at 4k + s.
    _mm256_storeu_ps(dst, v0);
    _mm256_storeu_ps(dst + 8, v1);
    _mm256_storeu_ps(dst + 16, v2);
    _mm256_storeu_ps(dst + 24, v3);
}

} // namespace

const bool WideCodeBuilt = true;

void TransformWide(FFTComplex* data, int N, int passes)
{
    float* x = &data[0].re;
    const double c45 = Cos45, negC45 = NegCos45;
    const __m256d c45v = _mm256_set1_pd(c45);
    const __m256d c45neg = _mm256_set_pd(negC45, c45, negC45, c45);
    if (N >= 64) {
        // The first pass reads the interleaved entries; every later pass reads blocks.
        PassWide<Layout::Interleaved>(x, N / 4, 1, TwiddlesOf(N), c45, negC45);
        PassesBelow(x, N, c45, negC45);
    }
    if (passes >= 4) {
        FinishWide(x, passes);
    } else if (passes == 3) {
        // N = 64: groups g = 0 .. 3, each leaving entry 4s + k at 4k + s; entry (g, s, k) goes to
        // (k, s, g).
        alignas(32) FFTComplex buffer[64];
        for (int g = 0; g < 4; ++g)
            Span16<Layout::Blocks>(x + 32 * g, &buffer[16 * g].re, c45v, c45neg);
        for (int g = 0; g < 4; ++g)
            for (int b = 0; b < 16; ++b)
                data[4 * b + g] = buffer[16 * g + b];
    } else {
        Span16<Layout::Interleaved>(x, x, c45v, c45neg); // N = 16: the group's own reversal is the whole reversal
    }
}

} // namespace fft_wide

#else

namespace fft_wide {
const bool WideCodeBuilt = false;
void TransformWide(FFTComplex*, int, int) {}
} // namespace fft_wide

#endif
