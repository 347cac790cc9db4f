// The wide path of bin_magnitudes.h: four bins at a time with AVX2, compiled without fused
// multiply-adds (see the engine's CMakeLists.txt), so that every product, sum, square root and
// quotient rounds exactly as in the plain loop of the baseline path.
#include "engine/bin_magnitudes.h"

#include <cmath>

#if defined(__AVX2__) && !defined(__FMA__)
#include <immintrin.h>

namespace bin_magnitudes::wide {

namespace {

// The real and the imaginary parts of X[k .. k+3], each in double precision and in bin order.
inline void LoadParts(const FFTComplex* X, __m256d& re, __m256d& im)
{
    const __m256 v = _mm256_loadu_ps(&X->re); // re0 im0 re1 im1 re2 im2 re3 im3
    const __m256d a = _mm256_cvtps_pd(_mm256_castps256_ps128(v));
    const __m256d b = _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1));
    // unpack gives bins 0 2 1 3; the permutation puts them back in order.
    re = _mm256_permute4x64_pd(_mm256_unpacklo_pd(a, b), 0xD8);
    im = _mm256_permute4x64_pd(_mm256_unpackhi_pd(a, b), 0xD8);
}

} // namespace

void Magnitudes(const FFTComplex* X, int n, double* out)
{
    const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
    const __m256d largestFloat = _mm256_set1_pd(3.4028234663852886e38);
    const __m256d eps = _mm256_set1_pd(0x1p-54);
    const __m256d two = _mm256_set1_pd(2.0), four = _mm256_set1_pd(4.0);
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        __m256d re, im;
        LoadParts(X + k, re, im);
        const __m256d x = _mm256_and_pd(re, absMask), y = _mm256_and_pd(im, absMask);
        // Infinities and NaNs take the C library's own rules.
        const __m256d wild = _mm256_or_pd(_mm256_cmp_pd(x, largestFloat, _CMP_NLE_UQ),
                                          _mm256_cmp_pd(y, largestFloat, _CMP_NLE_UQ));
        if (_mm256_movemask_pd(wild) != 0) {
            baseline::Magnitudes(X + k, 4, out + k);
            continue;
        }
        const __m256d ax = _mm256_max_pd(x, y), ay = _mm256_min_pd(x, y);
        // h = sqrt(ax^2 + ay^2), then h -= (t1 + t2) / (2h) with the correction terms of the arm
        // that h <= 2 ay chooses; both arms are computed and the right one kept per bin.
        const __m256d h = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(ax, ax), _mm256_mul_pd(ay, ay)));
        const __m256d near = _mm256_cmp_pd(h, _mm256_mul_pd(two, ay), _CMP_LE_OQ);
        const __m256d dNear = _mm256_sub_pd(h, ay);
        const __m256d t1Near = _mm256_mul_pd(ax, _mm256_sub_pd(_mm256_mul_pd(two, dNear), ax));
        const __m256d t2Near =
            _mm256_mul_pd(_mm256_sub_pd(dNear, _mm256_mul_pd(two, _mm256_sub_pd(ax, ay))), dNear);
        const __m256d dFar = _mm256_sub_pd(h, ax);
        const __m256d t1Far = _mm256_mul_pd(_mm256_mul_pd(two, dFar), _mm256_sub_pd(ax, _mm256_mul_pd(two, ay)));
        const __m256d t2Far = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(four, dFar), ay), ay),
                                            _mm256_mul_pd(dFar, dFar));
        const __m256d t = _mm256_add_pd(_mm256_blendv_pd(t1Far, t1Near, near), _mm256_blendv_pd(t2Far, t2Near, near));
        __m256d r = _mm256_sub_pd(h, _mm256_div_pd(t, _mm256_mul_pd(two, h)));
        // A part below 2^-54 of the other: the sum, as the C library returns it (this covers a
        // zero part, and 0/0 of the formula for two zero parts).
        r = _mm256_blendv_pd(r, _mm256_add_pd(ax, ay), _mm256_cmp_pd(ay, _mm256_mul_pd(ax, eps), _CMP_LE_OQ));
        _mm256_storeu_pd(out + k, r);
    }
    baseline::Magnitudes(X + k, n - k, out + k);
}

void Rescale(const FFTComplex* X, const double* m, const double* g, int n, FFTComplex* out)
{
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        __m256d re, im;
        LoadParts(X + k, re, im);
        const __m256d mk = _mm256_loadu_pd(m + k);
        const __m256d gain = g != nullptr ? _mm256_loadu_pd(g + k) : one;
        const __m256d positive = _mm256_cmp_pd(mk, zero, _CMP_GT_OQ);
        const __m256d outRe = _mm256_blendv_pd(gain, _mm256_div_pd(_mm256_mul_pd(gain, re), mk), positive);
        const __m256d outIm = _mm256_blendv_pd(zero, _mm256_div_pd(_mm256_mul_pd(gain, im), mk), positive);
        const __m128 r = _mm256_cvtpd_ps(outRe), i = _mm256_cvtpd_ps(outIm);
        _mm_storeu_ps(&out[k].re, _mm_unpacklo_ps(r, i));
        _mm_storeu_ps(&out[k + 2].re, _mm_unpackhi_ps(r, i));
    }
    baseline::Rescale(X + k, m + k, g != nullptr ? g + k : nullptr, n - k, out + k);
}

} // namespace bin_magnitudes::wide

#else

// No wide code in this build: the wide path is never available (fft_paths.h), these only link.
namespace bin_magnitudes::wide {

void Magnitudes(const FFTComplex* X, int n, double* out) { baseline::Magnitudes(X, n, out); }

void Rescale(const FFTComplex* X, const double* m, const double* g, int n, FFTComplex* out)
{
    baseline::Rescale(X, m, g, n, out);
}

} // namespace bin_magnitudes::wide

#endif
