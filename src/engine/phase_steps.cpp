// The baseline kernels of phase_steps.h (plain x86-64) and the choice of path.
#include "engine/phase_steps.h"

#include "engine/phase_steps_kernel.h"

namespace phase_steps {

namespace baseline {

// Forwards unchanged to the shared kernel in phase_steps_kernel.h, which is built here for the
// plain x86-64 baseline; PhaseSteps and Atan2Floats below do the same with their own kernels.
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

} // namespace baseline

// Picks the wide version only when path is FftPath::Wide; any other path takes the baseline. The
// arguments are passed on unchanged and the chosen version's result is returned, as in the two
// functions below.
float Amplitudes(FftPath path, const FFTComplex* X, int n, float* out, int stride)
{
    return path == FftPath::Wide ? wide::Amplitudes(X, n, out, stride) : baseline::Amplitudes(X, n, out, stride);
}

int PhaseSteps(FftPath path, const FFTComplex* X, int k0, int k1, float* d)
{
    return path == FftPath::Wide ? wide::PhaseSteps(X, k0, k1, d) : baseline::PhaseSteps(X, k0, k1, d);
}

int Atan2Floats(FftPath path, const float* y, const float* x, int n, float* d)
{
    return path == FftPath::Wide ? wide::Atan2Floats(y, x, n, d) : baseline::Atan2Floats(y, x, n, d);
}

} // namespace phase_steps
