// The analysis windows' values: every shape with a closed form against its textbook symmetric
// formula in long double, taken periodic (the first L of L + 1 points, so w[n] uses 2 pi n / L);
// and every shape, the Dolph-Chebyshev one included, symmetric about L/2 as a periodic window is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/window_shapes.h"

namespace {

const long double kPiL = 3.141592653589793238462643383279502884L;

// The symmetric window of M points (M >= 2), by the textbook formula of each shape: the ends at
// n = 0 and n = M - 1, the centre at (M - 1) / 2. The defaults of the shapes with a parameter
// are those of the periodic window of L = M - 1 points.
std::vector<long double> Symmetric(const WindowSpec& window, int M)
{
    std::vector<long double> w(static_cast<size_t>(M));
    const long double centre = (M - 1) / 2.0L;
    const long double sigma = window.param > 0.0 ? window.param : (M - 1) / 8.0L;
    const long double beta = window.param > 0.0 ? window.param : 8.6L;
    const long double i0Beta = std::cyl_bessel_il(0.0L, beta);
    for (int n = 0; n < M; ++n) {
        const long double x = 2.0L * kPiL * n / (M - 1);
        const long double d = (n - centre) / sigma;
        const long double r = (n - centre) / centre;
        switch (window.shape) {
        case WindowShape::Rectangular: w[n] = 1.0L; break;
        case WindowShape::Hann: w[n] = 0.5L - 0.5L * std::cos(x); break;
        case WindowShape::Hamming: w[n] = 0.54L - 0.46L * std::cos(x); break;
        case WindowShape::Blackman: w[n] = 0.42L - 0.5L * std::cos(x) + 0.08L * std::cos(2.0L * x); break;
        case WindowShape::Gaussian: w[n] = std::exp(-0.5L * d * d); break;
        case WindowShape::Kaiser:
            w[n] = std::cyl_bessel_il(0.0L, beta * std::sqrt(std::max(0.0L, 1.0L - r * r))) / i0Beta;
            break;
        case WindowShape::DolphChebyshev: ADD_FAILURE() << "no closed form"; return w;
        }
    }
    return w;
}

std::string Named(const WindowSpec& window, int L)
{
    return std::string(ShapeName(window.shape)) + ":" + std::to_string(window.param) + ", L=" + std::to_string(L);
}

// Lengths even and odd, from the smallest with a middle to the largest transform.
const int kLengths[] = {2, 3, 16, 17, 255, 1024, 1411, 65536};

const WindowSpec kClosedForms[] = {
    {WindowShape::Rectangular, 0.0}, {WindowShape::Hann, 0.0},      {WindowShape::Hamming, 0.0},
    {WindowShape::Blackman, 0.0},    {WindowShape::Gaussian, 0.0},  {WindowShape::Gaussian, 40.5},
    {WindowShape::Kaiser, 0.0},      {WindowShape::Kaiser, 0.5},    {WindowShape::Kaiser, 20.0},
};

TEST(WindowShapes, ClosedFormsArePeriodicAgainstTheirSymmetricFormula)
{
    for (const WindowSpec& window : kClosedForms) {
        for (const int L : kLengths) {
            SCOPED_TRACE(Named(window, L));
            const std::vector<double> w = MakeWindow(window, L);
            ASSERT_EQ(w.size(), static_cast<size_t>(L));
            const std::vector<long double> symmetric = Symmetric(window, L + 1);
            long double worst = 0.0L;
            int nWorst = 0;
            for (int n = 0; n < L; ++n) {
                const long double off = std::fabs(w[n] - symmetric[n]);
                if (off > worst) {
                    worst = off;
                    nWorst = n;
                }
            }
            EXPECT_LT(worst, 1e-13L) << "n=" << nWorst << ": " << w[nWorst];
        }
    }
}

// The periodic Hann window starts at 0, reaches 1 at L/2 and adds up to L/2 (its hops by L/2 and
// L/4 then sum to a constant): what a window built with 2 pi n / (L - 1) misses.
TEST(WindowShapes, HannStartsAtZeroPeaksAtHalfTheLengthAndSumsToHalfIt)
{
    for (const int L : {16, 256, 1024, 4096}) {
        SCOPED_TRACE(L);
        const std::vector<double> w = MakeWindow({WindowShape::Hann, 0.0}, L);
        EXPECT_EQ(w[0], 0.0);
        EXPECT_NEAR(w[L / 2], 1.0, 1e-15);
        long double sum = 0.0L;
        for (const double v : w)
            sum += v;
        EXPECT_NEAR(sum, L / 2.0L, 1e-11L);
    }
}

// A periodic window of L points is the symmetric one of L + 1 without its last point: w[n] equals
// w[L - n] for 0 < n < L (and w[0] has no partner). The Dolph-Chebyshev window is checked here
// only; its cost grows as L^2, so its lengths stop at a few thousand.
TEST(WindowShapes, EveryShapeIsSymmetricAboutHalfTheLength)
{
    std::vector<WindowSpec> windows(std::begin(kClosedForms), std::end(kClosedForms));
    windows.push_back({WindowShape::DolphChebyshev, 0.0});
    windows.push_back({WindowShape::DolphChebyshev, 50.0});
    for (const WindowSpec& window : windows) {
        for (const int L : {3, 4, 16, 17, 255, 1024, 1411, 4096}) {
            SCOPED_TRACE(Named(window, L));
            const std::vector<double> w = MakeWindow(window, L);
            ASSERT_EQ(w.size(), static_cast<size_t>(L));
            double worst = 0.0;
            int nWorst = 0;
            for (int n = 1; n < L; ++n) {
                if (std::fabs(w[n] - w[L - n]) > worst) {
                    worst = std::fabs(w[n] - w[L - n]);
                    nWorst = n;
                }
            }
            EXPECT_LT(worst, 1e-13) << "n=" << nWorst << ": " << w[nWorst] << " and " << w[L - nWorst];
        }
    }
}

} // namespace
