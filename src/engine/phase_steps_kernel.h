// The kernels of phase_steps.h, written once with the compiler's vector extensions and compiled
// twice: in phase_steps.cpp for plain x86-64 (each four-lane operation becomes two SSE2 ones) and in
// phase_steps_wide.cpp for AVX2 and FMA. Everything here lies in an unnamed namespace, so that no
// function compiled for AVX2 can stand in for a baseline one at link time; the file includes no
// header with inline code besides the intrinsics.
//
// ---- The arctangent and why its float is the C library's ---------------------------------------
//
// For finite, non-zero y and x (everything else goes to the C library), with a = |y|, b = |x|:
//   swap:   n = min(a, b), m = max(a, b)                             (exact)
//   reduce: if n > T*m (T = tan(pi/8)): sigma = (n - m)/(n + m), offset pi/4
//           else                        sigma = n/m,             offset 0
//           n - m and n + m are exact: n and m are floats (24-bit significands) within a factor
//           1/T < 4 of each other, so their sum and difference need at most 27 bits.
//   s = fl(sigma), |s| <= 0.4143;   A = s + s*(u*P(u)), u = s*s, P of degree 8 (Estrin)
//   R = offset + A;  if swap: R = pi/2 - R;  if x < 0: R = pi - R;  r = R with the sign of y.
// Error of r relative to atan2(y, x), with e = 2^-53 the unit roundoff:
//   - approximation: |s + s*u*P(u) - atan(s)| <= 2^-47.70 * |atan(s)| for |s| <= 0.4143, proved
//     with exact rational arithmetic by tools/atan_poly/derive.py (which also made P);
//   - the quotient: |atan(s) - atan(sigma)| <= e*|sigma| <= 1.06 e |atan(sigma)|;
//   - evaluating P (Estrin's scheme: at most 6 rounded operations on the way to each term, and
//     sum |c_i| u^i <= 1.24 |P(u)| on [0, U]) and the products: the term s*u*P(u) is at most
//     0.058 |s| and carries a relative error below 24 e, the final sum one rounding: together below
//     2.5 e relative to atan(s);
//   - each of the three offsets (pi/4, pi/2, pi as doubles) adds its own half ulp and the rounding
//     of the sum, together below 2.55 e relative to the result, since the result is never smaller
//     than the value carried into the step (pi/4 + A >= pi/8 >= |A|; pi/2 - R >= pi/4 >= R;
//     pi - R >= pi/2 >= R).
//   Altogether below 2^-47.70 + 12 e < 2^-47 relative. Fused multiply-adds (the wide build) only
//   drop roundings from this count.
// The C library's atan2 is not promised to be correctly rounded. glibc's table of known maximum
// errors lists none for double-precision atan2 in the default rounding mode on x86-64, and its
// stated goal is "within a few ulp"; we allow 4 ulp, at most 2^-50 relative. The two errors together
// stay below 2^-46.8, far inside the interval [r(1 - 2^-40), r(1 + 2^-40)] that is checked: when
// both ends round to the same float f, the C library's double lies between them (the ends are
// computed with one rounding each, 2^-53 relative, well inside the margin) and rounds to f as well.
// Otherwise, about once in 2^15 bins, the C library gives the value.
#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "engine/phase_steps.h"

// The four-lane helpers pass vectors by value between functions of this file only; that the
// baseline build would pass them differently from an AVX build matters to no caller outside.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

using V4d = double __attribute__((vector_size(32)));
using V4l = std::int64_t __attribute__((vector_size(32)));
using V4f = float __attribute__((vector_size(16)));
using V8f = float __attribute__((vector_size(32)));

// The coefficients of P from tools/atan_poly/derive.py (degree 8, |s| <= 0.4143).
constexpr double kC0 = -0x1.55555555553a2p-2;
constexpr double kC1 = 0x1.99999998d0dccp-3;
constexpr double kC2 = -0x1.249248aa2754dp-3;
constexpr double kC3 = 0x1.c71c38096a2bdp-4;
constexpr double kC4 = -0x1.74563acb6bc9ap-4;
constexpr double kC5 = 0x1.3a9d6d7700158p-4;
constexpr double kC6 = -0x1.0c51fe28b8904p-4;
constexpr double kC7 = 0x1.a764c10a2fcc4p-5;
constexpr double kC8 = -0x1.be11520179b5cp-6;

constexpr double kTanEighthPi = 0x1.a827999fcef32p-2; // tan(pi/8) = 0.41421356237309503
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kPiD = 0x1.921fb54442d18p+1;

constexpr std::int64_t kSignBit = INT64_MIN;

inline V4d Splat(double v)
{
    return V4d{v, v, v, v};
}

inline V4d Abs(V4d v)
{
    return reinterpret_cast<V4d>(reinterpret_cast<V4l>(v) & ~kSignBit);
}

inline V4d Sqrt(V4d v)
{
#if defined(__AVX__)
    return reinterpret_cast<V4d>(_mm256_sqrt_pd(reinterpret_cast<__m256d>(v)));
#elif defined(__SSE2__)
    const __m128d lo = _mm_sqrt_pd(__m128d{v[0], v[1]});
    const __m128d hi = _mm_sqrt_pd(__m128d{v[2], v[3]});
    return V4d{lo[0], lo[1], hi[0], hi[1]};
#else
    return V4d{__builtin_sqrt(v[0]), __builtin_sqrt(v[1]), __builtin_sqrt(v[2]), __builtin_sqrt(v[3])};
#endif
}

// Bit e set where lane e of the mask is all ones.
inline unsigned MaskBits(V4l mask)
{
#if defined(__AVX__)
    return static_cast<unsigned>(_mm256_movemask_pd(reinterpret_cast<__m256d>(mask)));
#elif defined(__SSE2__)
    const __m128d lo = reinterpret_cast<__m128d>(__m128i{mask[0], mask[1]});
    const __m128d hi = reinterpret_cast<__m128d>(__m128i{mask[2], mask[3]});
    return static_cast<unsigned>(_mm_movemask_pd(lo) | (_mm_movemask_pd(hi) << 2));
#else
    return (mask[0] ? 1u : 0u) | (mask[1] ? 2u : 0u) | (mask[2] ? 4u : 0u) | (mask[3] ? 8u : 0u);
#endif
}

// float(atan2(y, x)) of four lanes into d; returns a mask of the lanes whose value is proved to be
// the C library's (bit e for lane e). The other lanes of d hold no meaningful value.
inline unsigned Atan2Lanes(V4d y, V4d x, float* d)
{
    const V4d a = Abs(y), b = Abs(x);
    const V4l swap = a > b;
    const V4d n = swap ? b : a, m = swap ? a : b;
    const V4l reduce = n > Splat(kTanEighthPi) * m;
    const V4d s = (reduce ? n - m : n) / (reduce ? n + m : m);
    const V4d u = s * s;
    // P(u) by Estrin's scheme, which keeps the chain of dependent operations short.
    const V4d u2 = u * u, u4 = u2 * u2;
    const V4d p01 = Splat(kC0) + Splat(kC1) * u, p23 = Splat(kC2) + Splat(kC3) * u;
    const V4d p45 = Splat(kC4) + Splat(kC5) * u, p67 = Splat(kC6) + Splat(kC7) * u;
    const V4d p0123 = p01 + u2 * p23, p4567 = p45 + u2 * p67;
    const V4d p = p0123 + u4 * (p4567 + u4 * Splat(kC8));
    V4d r = s + s * (u * p);
    r = reduce ? Splat(kQuarterPi) + r : r;
    r = swap ? Splat(kHalfPi) - r : r;
    r = x < Splat(0.0) ? Splat(kPiD) - r : r;
    r = reinterpret_cast<V4d>(reinterpret_cast<V4l>(r) | (reinterpret_cast<V4l>(y) & kSignBit));

    const V4d margin = r * Splat(phase_steps::kBound);
    const V4f lo = __builtin_convertvector(r - margin, V4f);
    const V4f hi = __builtin_convertvector(r + margin, V4f);
    // Zeros, infinities and NaNs fail the range test and go to the C library.
    const V4l finite = (a > Splat(0.0)) & (a < Splat(INFINITY)) & (b > Splat(0.0)) & (b < Splat(INFINITY));
    const auto same = __builtin_convertvector(lo == hi, V4l);
    const V4l ok = finite & same;
    __builtin_memcpy(d, &lo, sizeof lo);
    return MaskBits(ok);
}

inline V4d Load4(const float* p)
{
    V4f v;
    __builtin_memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, V4d);
}

// The lanes not proved go to the C library.
inline int Settle(unsigned mask, const double* y, const double* x, float* d, int lanes)
{
    int calls = 0;
    for (int e = 0; e < lanes; ++e) {
        if (!(mask & (1u << e))) {
            d[e] = static_cast<float>(atan2(y[e], x[e]));
            ++calls;
        }
    }
    return calls;
}

int Atan2FloatsKernel(const float* y, const float* x, int n, float* d)
{
    int calls = 0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const V4d vy = Load4(y + i), vx = Load4(x + i);
        const unsigned mask = Atan2Lanes(vy, vx, d + i);
        if (mask != 0xF) {
            const double ys[4] = {vy[0], vy[1], vy[2], vy[3]}, xs[4] = {vx[0], vx[1], vx[2], vx[3]};
            calls += Settle(mask, ys, xs, d + i, 4);
        }
    }
    for (; i < n; ++i) {
        d[i] = static_cast<float>(atan2(static_cast<double>(y[i]), static_cast<double>(x[i])));
        ++calls;
    }
    return calls;
}

// Real and imaginary parts of the four entries at p, as doubles.
inline void LoadComplex4(const FFTComplex* p, V4d& re, V4d& im)
{
    V8f v;
    __builtin_memcpy(&v, p, sizeof v);
    re = __builtin_convertvector(__builtin_shufflevector(v, v, 0, 2, 4, 6), V4d);
    im = __builtin_convertvector(__builtin_shufflevector(v, v, 1, 3, 5, 7), V4d);
}

// X[k] * conj(X[k-1]) for the four bins at p, each part rounded to float (products of floats are
// exact in double precision), as doubles.
inline void CrossProducts(const FFTComplex* p, V4d& re, V4d& im)
{
    V4d yr, yi, pr, pi;
    LoadComplex4(p, yr, yi);
    LoadComplex4(p - 1, pr, pi);
    re = __builtin_convertvector(__builtin_convertvector(yr * pr + yi * pi, V4f), V4d);
    im = __builtin_convertvector(__builtin_convertvector(yi * pr - yr * pi, V4f), V4d);
}

// The lanes of a block that the mask leaves unproved go to the C library.
inline int SettleLanes(unsigned mask, V4d y, V4d x, float* d)
{
    if (mask == 0xF)
        return 0;
    const double ys[4] = {y[0], y[1], y[2], y[3]}, xs[4] = {x[0], x[1], x[2], x[3]};
    return Settle(mask, ys, xs, d, 4);
}

int PhaseStepsKernel(const FFTComplex* X, int k0, int k1, float* d)
{
    int calls = 0;
    int k = k0;
    // Eight bins per round, in two independent blocks of four, so that the long chains of the
    // arctangent overlap.
    for (; k + 4 <= k1; k += 4) {
        V4d re, im;
        CrossProducts(X + k, re, im);
        float* out = d + (k - k0);
        if (k + 8 <= k1) {
            V4d re2, im2;
            CrossProducts(X + k + 4, re2, im2);
            const unsigned mask = Atan2Lanes(im, re, out);
            const unsigned mask2 = Atan2Lanes(im2, re2, out + 4);
            if ((mask & mask2) != 0xF) {
                calls += SettleLanes(mask, im, re, out);
                calls += SettleLanes(mask2, im2, re2, out + 4);
            }
            k += 4;
            continue;
        }
        calls += SettleLanes(Atan2Lanes(im, re, out), im, re, out);
    }
    for (; k < k1; ++k) {
        const FFTComplex Y = X[k], P = X[k - 1];
        const float re = static_cast<float>(static_cast<double>(Y.re) * P.re + static_cast<double>(Y.im) * P.im);
        const float im = static_cast<float>(static_cast<double>(Y.im) * P.re - static_cast<double>(Y.re) * P.im);
        d[k - k0] = static_cast<float>(atan2(static_cast<double>(im), static_cast<double>(re)));
        ++calls;
    }
    return calls;
}

float AmplitudesKernel(const FFTComplex* X, int n, float* out, int stride)
{
    // The largest amplitude does not depend on the order of the comparisons unless one is NaN; the
    // lanes' maxima are combined at the end, and a NaN anywhere is reported as NaN.
    V4d top = Splat(-INFINITY);
    V4l nan = V4l{0, 0, 0, 0};
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        V4d re, im;
        LoadComplex4(X + k, re, im);
        const V4d amp = Sqrt(re * re + im * im);
        const V4f f = __builtin_convertvector(amp, V4f);
        for (int e = 0; e < 4; ++e)
            out[(k + e) * stride] = f[e];
        const V4d fd = __builtin_convertvector(f, V4d);
        top = fd > top ? fd : top;
        nan |= fd != fd;
    }
    double best = top[0];
    for (int e = 1; e < 4; ++e)
        best = top[e] > best ? top[e] : best;
    bool anyNan = nan[0] || nan[1] || nan[2] || nan[3];
    for (; k < n; ++k) {
        const double re = X[k].re, im = X[k].im;
        const float f = static_cast<float>(sqrt(re * re + im * im));
        out[k * stride] = f;
        if (f != f)
            anyNan = true;
        else if (f > best)
            best = f;
    }
    return anyNan ? NAN : static_cast<float>(best);
}

} // namespace
