// Magnitudes of transform bins, and bins rescaled to given magnitudes, several bins at a time:
// the per-bin arithmetic of the short-time modifications. Internal to the engine and the core.
//
// Every value is the one the plain loop gives bit for bit:
//   magnitude of bin k   = hypot(double(re), double(im)) as the C library computes it (glibc's
//                          algorithm since 2.35: the square root of the rounded sum of squares,
//                          then one correction step for that rounding; Borges, "An Improved
//                          Algorithm for hypot(a,b)", 2019);
//   rescaled bin k       = float(g*re / m), float(g*im / m) where m > 0, and (float(g), 0)
//                          otherwise, each product and quotient in double precision.
// The inputs are single-precision values, so squaring one is exact and neither huge nor tiny: of
// the C library's scaling cases only "the smaller part is zero" arises, and it gives the larger
// part, as the general formula does here.
//
// The path follows the transform's (fft_paths.h): the wide code uses AVX2 (four bins at a time) and
// is built without fused multiply-adds, which would round differently.
#pragma once

#include "engine/fft_paths.h"
#include "engine/xfft.h"

namespace bin_magnitudes {

// out[k] = |X[k]| for k = 0 .. n-1. A bin with a part that is not finite gets the C library's
// own hypot.
void Magnitudes(FftPath path, const FFTComplex* X, int n, double* out);

// out[k] = X[k] / m[k] * g[k] (see above) for k = 0 .. n-1, with m[k] = |X[k]| as Magnitudes gives
// it; g == nullptr means g[k] = 1. out may be X.
void Rescale(FftPath path, const FFTComplex* X, const double* m, const double* g, int n, FFTComplex* out);

// The same operations of one path each, behind the ones above.
namespace baseline {
void Magnitudes(const FFTComplex* X, int n, double* out);
void Rescale(const FFTComplex* X, const double* m, const double* g, int n, FFTComplex* out);
} // namespace baseline
namespace wide {
void Magnitudes(const FFTComplex* X, int n, double* out);
void Rescale(const FFTComplex* X, const double* m, const double* g, int n, FFTComplex* out);
} // namespace wide

} // namespace bin_magnitudes
