// The random values of the short-time synthesis: noise and phases drawn from the seed and the
// sample, frame and bin numbers alone, so that the result does not depend on the order of the work.
#include <cmath>
#include <cstdint>

#include "core/stft_synthesis.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);

// SplitMix64's finaliser: a well-mixed 64-bit value from any 64-bit input.
uint64_t Mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Uniform in [0, 1) from 53 bits.
double Unit(uint64_t bits) { return static_cast<double>(bits >> 11) * 0x1.0p-53; }

} // namespace

double StftNoise(uint64_t seed, int source, int64_t n)
{
    // Box-Muller over two uniform values drawn from the seed, the sound and the sample number.
    const uint64_t base = Mix(Mix(seed) ^ (static_cast<uint64_t>(source) + 1) * 0xD1B54A32D192ED03ull) ^
                          static_cast<uint64_t>(n) * 0x9E3779B97F4A7C15ull;
    const double u1 = 1.0 - Unit(Mix(base)); // (0, 1]
    const double u2 = Unit(Mix(base ^ 0x5851F42D4C957F2Dull));
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
}

double StftRandomPhase(uint64_t seed, int64_t m, int k)
{
    const uint64_t bits = Mix(Mix(seed ^ 0xA0761D6478BD642Full) ^ static_cast<uint64_t>(m) * 0xE7037ED1A0B428DBull ^
                              static_cast<uint64_t>(k) * 0x8EBC6AF09C88C6E3ull);
    return 2.0 * kPi * Unit(bits) - kPi;
}
