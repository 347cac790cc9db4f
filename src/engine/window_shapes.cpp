#include "engine/window_shapes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>

namespace {

const double kPi = 4.0 * std::atan(1.0);

// Modified Bessel function of the first kind, order 0, by its power series (converges for every x;
// terms fall below 1e-17 of the sum).
double BesselI0(double x)
{
    const double q = x * x / 4.0;
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 500; ++k) {
        term *= q / (static_cast<double>(k) * k);
        sum += term;
        if (term < sum * 1e-17)
            break;
    }
    return sum;
}

// Chebyshev polynomial of degree order at x, for any real x.
double Chebyshev(double order, double x)
{
    if (x > 1.0)
        return std::cosh(order * std::acosh(x));
    if (x < -1.0)
        return (std::fmod(order, 2.0) == 0.0 ? 1.0 : -1.0) * std::cosh(order * std::acosh(-x));
    return std::cos(order * std::acos(x));
}

// The symmetric Dolph-Chebyshev window of M points with side lobes `at` dB below the main lobe:
// the DFT of the Chebyshev polynomial of degree M - 1 sampled at beta * cos(pi k / M), turned
// round so that the window is centred (for even M with the half-sample shift e^(i pi k / M)), then
// scaled to a largest value of 1. Direct sums over a table of cosines: O(M^2 / 2).
std::vector<double> SymmetricChebyshev(int M, double at)
{
    std::vector<double> w(static_cast<size_t>(M), 1.0);
    if (M < 2)
        return w;
    const double order = M - 1.0;
    const double beta = std::cosh(std::acosh(std::pow(10.0, std::fabs(at) / 20.0)) / order);
    std::vector<double> p(static_cast<size_t>(M));
    for (int k = 0; k < M; ++k)
        p[k] = Chebyshev(order, beta * std::cos(kPi * k / M));
    std::vector<double> cosine(2 * static_cast<size_t>(M)); // cos(pi i / M), i = 0 .. 2M-1
    for (int i = 0; i < 2 * M; ++i)
        cosine[i] = std::cos(kPi * i / M);
    const bool odd = M % 2 == 1;
    // W[j] = sum_k p[k] cos(pi k (2j - shift) / M), for the half of the window that is needed.
    const int half = odd ? (M - 1) / 2 : M / 2;
    std::vector<double> W(static_cast<size_t>(half) + 1);
    for (int j = 0; j <= half; ++j) {
        const long long step = 2LL * j - (odd ? 0 : 1);
        const long long period = 2LL * M;
        long long index = 0; // k * step modulo 2M, kept non-negative
        const long long stride = ((step % period) + period) % period;
        double sum = 0.0;
        for (int k = 0; k < M; ++k) {
            sum += p[k] * cosine[static_cast<size_t>(index)];
            index += stride;
            if (index >= period)
                index -= period;
        }
        W[j] = sum;
    }
    for (int n = 0; n < M; ++n) {
        if (odd)
            w[n] = W[static_cast<size_t>(std::abs(n - (M - 1) / 2))];
        else
            w[n] = n < M / 2 ? W[static_cast<size_t>(M / 2 - n)] : W[static_cast<size_t>(n - M / 2 + 1)];
    }
    const double peak = *std::max_element(w.begin(), w.end());
    for (double& v : w)
        v /= peak;
    return w;
}

} // namespace

bool ShapeHasParameter(WindowShape shape)
{
    return shape == WindowShape::Gaussian || shape == WindowShape::Kaiser || shape == WindowShape::DolphChebyshev;
}

double DefaultWindowParameter(WindowShape shape)
{
    switch (shape) {
    case WindowShape::Kaiser: return 8.6;
    case WindowShape::DolphChebyshev: return 100.0;
    default: return 0.0;
    }
}

WindowParameterRange ParameterRange(WindowShape shape)
{
    switch (shape) {
    case WindowShape::Gaussian: return {0.0, 65536.0, true};
    case WindowShape::Kaiser: return {0.0, 700.0, false}; // I0 stays finite
    case WindowShape::DolphChebyshev: return {0.0, 1000.0, true};
    default: return {0.0, 0.0, false};
    }
}

const char* ShapeName(WindowShape shape)
{
    switch (shape) {
    case WindowShape::Rectangular: return "rect";
    case WindowShape::Hann: return "hann";
    case WindowShape::Hamming: return "hamming";
    case WindowShape::Blackman: return "blackman";
    case WindowShape::Gaussian: return "gaussian";
    case WindowShape::Kaiser: return "kaiser";
    case WindowShape::DolphChebyshev: return "chebwin";
    }
    return "?";
}

std::optional<WindowShape> ShapeFromName(std::string_view name)
{
    for (const WindowShape shape : kWindowShapes)
        if (name == ShapeName(shape))
            return shape;
    return std::nullopt;
}

bool IsValidWindowParameter(const WindowSpec& window)
{
    if (!std::isfinite(window.param))
        return false;
    if (!ShapeHasParameter(window.shape))
        return true;
    return ParameterRange(window.shape).Holds(window.param) ||
           (window.shape == WindowShape::Gaussian && window.param == 0.0);
}

namespace {
std::atomic<uint64_t> gWindowsBuilt{0};
}

uint64_t WindowsBuilt() { return gWindowsBuilt.load(); }

std::vector<double> MakeWindow(const WindowSpec& window, int L)
{
    ++gWindowsBuilt;
    std::vector<double> w(static_cast<size_t>(std::max(L, 0)), 1.0);
    const int M = L + 1; // the symmetric window whose first L values are the periodic one
    switch (window.shape) {
    case WindowShape::Rectangular:
        break;
    case WindowShape::Hann:
    case WindowShape::Hamming:
    case WindowShape::Blackman: {
        const double a0 = window.shape == WindowShape::Hann ? 0.5 : window.shape == WindowShape::Hamming ? 0.54 : 0.42;
        const double a1 = window.shape == WindowShape::Hamming ? 0.46 : 0.5;
        const double a2 = window.shape == WindowShape::Blackman ? 0.08 : 0.0;
        for (int n = 0; n < L; ++n) {
            const double t = 2.0 * kPi * n / L;
            w[n] = a0 - a1 * std::cos(t) + a2 * std::cos(2.0 * t);
        }
        break;
    }
    case WindowShape::Gaussian: {
        const double sigma = window.param > 0.0 ? window.param : L / 8.0;
        const double centre = (M - 1) / 2.0;
        for (int n = 0; n < L; ++n) {
            const double d = (n - centre) / sigma;
            w[n] = std::exp(-0.5 * d * d);
        }
        break;
    }
    case WindowShape::Kaiser: {
        const double beta = window.param;
        const double denominator = BesselI0(beta);
        for (int n = 0; n < L; ++n) {
            const double r = 2.0 * n / (M - 1) - 1.0;
            w[n] = BesselI0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / denominator;
        }
        break;
    }
    case WindowShape::DolphChebyshev: {
        const std::vector<double> full = SymmetricChebyshev(M, window.param);
        std::copy_n(full.begin(), L, w.begin());
        break;
    }
    }
    return w;
}

std::shared_ptr<const std::vector<double>> SharedWindow(const WindowSpec& window, int L)
{
    struct Kept {
        WindowSpec window;
        int L = 0;
        std::shared_ptr<const std::vector<double>> values;
    };
    static std::mutex mutex;
    static std::deque<Kept> kept; // the most recent first
    constexpr size_t kKept = 4;
    std::lock_guard lock(mutex);
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->L == L && it->window.shape == window.shape && it->window.param == window.param) {
            Kept found = *it;
            kept.erase(it);
            kept.push_front(found);
            return found.values;
        }
    }
    // Built under the lock: a second caller of the same window waits for this build.
    auto values = std::make_shared<const std::vector<double>>(MakeWindow(window, L));
    kept.push_front(Kept{window, L, values});
    if (kept.size() > kKept)
        kept.pop_back();
    return values;
}
