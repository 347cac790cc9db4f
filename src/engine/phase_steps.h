// The amplitudes and the principal phase steps of a transform, four bins at a time. Internal to the
// engine; the analysis uses it, tests and benchmarks run both code paths through it.
//
// Every value is the one the plain code gives bit for bit:
//   amplitude of bin k  = float(sqrt(re*re + im*im)), re and im of X[k] in double precision;
//   phase step of bin k = float(atan2(double(im), double(re))), where re and im are
//                         X[k]*conj(X[k-1]) evaluated in double precision and rounded to float,
// atan2 being the C library's. The arctangent is computed here in double precision with a proven
// error bound; wherever the interval around it that covers its own error and the C library's does
// not round to a single float, the C library is called for that bin (see phase_steps_kernel.h).
//
// The path follows the transform's (fft_paths.h): the wide path's code is compiled for AVX2 and FMA,
// the baseline path's for plain x86-64. Both give the same bits.
#pragma once

#include "engine/fft_paths.h"
#include "engine/xfft.h"

namespace phase_steps {

// Amplitudes of X[0 .. n-1] into out[0 .. n-1] (out may be strided: entry i at out + i*stride
// floats). Returns the largest of them, or NaN when one of them is NaN; n >= 1.
float Amplitudes(FftPath path, const FFTComplex* X, int n, float* out, int stride);

// Phase steps d[k - k0] for bins k = k0 .. k1-1 of X, 1 <= k0 < k1. Returns how many bins went to
// the C library.
int PhaseSteps(FftPath path, const FFTComplex* X, int k0, int k1, float* d);

// d[i] = float(atan2(double(y[i]), double(x[i]))) for i = 0 .. n-1, for any float pairs. Returns how
// many went to the C library. The core of PhaseSteps, open for the exactness tests.
int Atan2Floats(FftPath path, const float* y, const float* x, int n, float* d);

// The relative width of the interval checked around each computed arctangent: the computed value
// r stands for float(atan2) only when r*(1 - kBound) and r*(1 + kBound) round to the same float.
inline constexpr double kBound = 0x1p-40;

// The same operations of one path each, behind the ones above.
namespace baseline {
float Amplitudes(const FFTComplex* X, int n, float* out, int stride);
int PhaseSteps(const FFTComplex* X, int k0, int k1, float* d);
int Atan2Floats(const float* y, const float* x, int n, float* d);
} // namespace baseline
namespace wide {
float Amplitudes(const FFTComplex* X, int n, float* out, int stride);
int PhaseSteps(const FFTComplex* X, int k0, int k1, float* d);
int Atan2Floats(const float* y, const float* x, int n, float* d);
} // namespace wide

} // namespace phase_steps
