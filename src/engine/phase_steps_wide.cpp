// The wide kernels of phase_steps.h: the same source as the baseline ones, compiled for AVX2 and FMA
// (see the engine's CMakeLists.txt) and run only where the processor has both. Fused multiply-adds
// are allowed here: they only shorten the arithmetic that the arctangent's error bound counts, and
// the products and sums of the amplitudes and of X[k]*conj(X[k-1]) are exact before their one
// rounding either way (a product of two floats is exact in double precision).
#include "engine/phase_steps.h"

#if defined(__AVX2__) && defined(__FMA__)
#include "engine/phase_steps_kernel.h"

namespace phase_steps::wide {

float Amplitudes(const FFTComplex* X, int n, float* out, int stride)
{
    return AmplitudesKernel(X, n, out, stride);
}

int PhaseSteps(const FFTComplex* X, int k0, int k1, float* d)
{
    return PhaseStepsKernel(X, k0, k1, d);
}

int Atan2Floats(const float* y, const float* x, int n, float* d)
{
    return Atan2FloatsKernel(y, x, n, d);
}

} // namespace phase_steps::wide

#else

// No wide code in this build: the wide path is never available (fft_paths.h), these only link.
namespace phase_steps::wide {

float Amplitudes(const FFTComplex* X, int n, float* out, int stride)
{
    return baseline::Amplitudes(X, n, out, stride);
}

int PhaseSteps(const FFTComplex* X, int k0, int k1, float* d)
{
    return baseline::PhaseSteps(X, k0, k1, d);
}

int Atan2Floats(const float* y, const float* x, int n, float* d)
{
    return baseline::Atan2Floats(y, x, n, d);
}

} // namespace phase_steps::wide

#endif
