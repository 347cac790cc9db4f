#include "core/rational_resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace {

constexpr int64_t kTapsPerSide = 10; // half-length of the filter in units of max(up, down)
constexpr double kKaiserBeta = 5.0;

// The modified Bessel function I0(x) from its power series, the sum of ((x/2)^k / k!)^2; every
// term is positive, so the sum is accurate to rounding for the arguments used here (0 .. 5).
double BesselI0(double x)
{
    const double quarterSquare = x * x / 4.0;
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; term > sum * 1e-18; ++k) {
        term *= quarterSquare / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

// sinc(d / m) = sin(pi d / m) / (pi d / m) for whole d and m >= 1; exactly 0 at the nonzero
// multiples of m, and the sine taken of the angle reduced to (-pi, pi] so that far taps keep their
// precision.
double SincOfRatio(int64_t d, int64_t m)
{
    if (d == 0)
        return 1.0;
    if (d % m == 0)
        return 0.0;
    int64_t r = d % (2 * m); // sin(pi d / m) = sin(pi r / m)
    if (r > m)
        r -= 2 * m;
    else if (r <= -m)
        r += 2 * m;
    return std::sin(std::numbers::pi * static_cast<double>(r) / static_cast<double>(m)) /
           (std::numbers::pi * static_cast<double>(d) / static_cast<double>(m));
}

} // namespace

ResamplingRatio ReducedRatio(int64_t up, int64_t down)
{
    const int64_t g = std::gcd(up, down);
    return {up / g, down / g};
}

std::vector<double> ResamplingFilter(ResamplingRatio ratio)
{
    const int64_t m = std::max(ratio.up, ratio.down);
    const int64_t half = kTapsPerSide * m;
    std::vector<double> h(static_cast<size_t>(2 * half + 1));
    const double windowScale = 1.0 / BesselI0(kKaiserBeta);
    double sum = 0.0;
    for (int64_t n = 0; n < 2 * half + 1; ++n) {
        const double t = static_cast<double>(n - half) / static_cast<double>(half);
        const double w = BesselI0(kKaiserBeta * std::sqrt(std::max(0.0, 1.0 - t * t))) * windowScale;
        h[static_cast<size_t>(n)] = SincOfRatio(n - half, m) * w;
        sum += h[static_cast<size_t>(n)];
    }
    const double gain = static_cast<double>(ratio.up) / sum;
    for (double& v : h)
        v *= gain;
    return h;
}

std::vector<double> ResampleRational(std::span<const double> x, ResamplingRatio ratio)
{
    if (ratio.up == ratio.down)
        return {x.begin(), x.end()};
    return ResampleRational(x, ratio, ResamplingFilter(ratio));
}

std::vector<double> ResampleRational(std::span<const double> x, ResamplingRatio ratio,
                                     std::span<const double> h)
{
    if (ratio.up == ratio.down)
        return {x.begin(), x.end()};
    const int64_t nTaps = static_cast<int64_t>(h.size());
    const int64_t delay = (nTaps - 1) / 2;
    const int64_t n = static_cast<int64_t>(x.size());
    const int64_t nOut = (n * ratio.up + ratio.down - 1) / ratio.down;
    // The taps by phase: phase r holds h[r], h[r + up], h[r + 2 up], ..., zero-padded to one
    // length, so that each output reads one contiguous run of taps.
    const int64_t perPhase = (nTaps + ratio.up - 1) / ratio.up;
    std::vector<double> bank(static_cast<size_t>(ratio.up * perPhase), 0.0);
    for (int64_t tap = 0; tap < nTaps; ++tap)
        bank[static_cast<size_t>((tap % ratio.up) * perPhase + tap / ratio.up)] = h[static_cast<size_t>(tap)];
    std::vector<double> y(static_cast<size_t>(nOut));
    for (int64_t k = 0; k < nOut; ++k) {
        // Index t of the upsampled signal; its nonzero samples are x[j] at j * up, met by tap
        // t - j * up = r + i * up with r = t mod up and j = t / up - i.
        const int64_t t = k * ratio.down + delay;
        const int64_t newest = t / ratio.up;
        const double* taps = bank.data() + (t % ratio.up) * perPhase;
        const int64_t iFirst = std::max<int64_t>(0, newest - (n - 1));
        const int64_t iLast = std::min(perPhase - 1, newest);
        // Four partial sums, so that the additions need not wait for one another.
        double sums[4] = {0.0, 0.0, 0.0, 0.0};
        int64_t i = iFirst;
        for (; i + 3 <= iLast; i += 4)
            for (int64_t lane = 0; lane < 4; ++lane)
                sums[lane] += x[static_cast<size_t>(newest - i - lane)] * taps[i + lane];
        for (; i <= iLast; ++i)
            sums[0] += x[static_cast<size_t>(newest - i)] * taps[i];
        y[static_cast<size_t>(k)] = (sums[0] + sums[1]) + (sums[2] + sums[3]);
    }
    return y;
}
