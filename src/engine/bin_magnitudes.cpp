// The baseline path of bin_magnitudes.h and the choice of path.
#include "engine/bin_magnitudes.h"

#include <cmath>

namespace bin_magnitudes {

namespace baseline {

void Magnitudes(const FFTComplex* X, int n, double* out)
{
    for (int k = 0; k < n; ++k)
        out[k] = std::hypot(static_cast<double>(X[k].re), static_cast<double>(X[k].im));
}

void Rescale(const FFTComplex* X, const double* m, const double* g, int n, FFTComplex* out)
{
    for (int k = 0; k < n; ++k) {
        // A null g means unit gain for every bin.
        const double gain = g != nullptr ? g[k] : 1.0;
        // Both parts are read before out[k] is written, so out may be X itself.
        const double re = X[k].re, im = X[k].im;
        // Any m[k] not above zero, NaN included, gives (gain, 0); for example, a silent bin with
        // gain 2 becomes (2, 0) rather than 0/0.
        out[k] = m[k] > 0.0 ? FFTComplex{static_cast<float>(gain * re / m[k]), static_cast<float>(gain * im / m[k])}
                            : FFTComplex{static_cast<float>(gain), 0.0f};
    }
}

} // namespace baseline

void Magnitudes(FftPath path, const FFTComplex* X, int n, double* out)
{
    // Every path other than Wide falls to the baseline loop.
    if (path == FftPath::Wide)
        wide::Magnitudes(X, n, out);
    else
        baseline::Magnitudes(X, n, out);
}

void Rescale(FftPath path, const FFTComplex* X, const double* m, const double* g, int n, FFTComplex* out)
{
    if (path == FftPath::Wide)
        wide::Rescale(X, m, g, n, out);
    else
        baseline::Rescale(X, m, g, n, out);
}

} // namespace bin_magnitudes
