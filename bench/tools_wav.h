// Test sounds for the job benchmarks: a 16-bit mono WAV file of a chord with a little noise.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

// Three sines at f, 1.25f and 1.5f of amplitude 6000 each, plus noise from -512 to 511; time steps
// assume 44100 Hz whatever rate the file is written with.
inline std::vector<int16_t> BenchSignal(int n, double f, uint32_t seed)
{
    std::vector<int16_t> s(static_cast<size_t>(n));
    uint32_t x = seed * 2654435761u + 1;
    for (int i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        const double t = i / 44100.0;
        // The worst case is 3 * 6000 + 511 = 18511, inside the int16 range, so the cast never
        // wraps.
        const double v = 6000 * (std::sin(2 * M_PI * f * t) + std::sin(2 * M_PI * 1.25 * f * t) +
                                 std::sin(2 * M_PI * 1.5 * f * t)) +
                         static_cast<double>((x >> 16) & 1023) - 512;
        s[static_cast<size_t>(i)] = static_cast<int16_t>(v);
    }
    return s;
}

inline void WriteBenchWav(const std::string& path, uint32_t rate, const std::vector<int16_t>& samples)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    auto u32 = [f](uint32_t v) {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [f](uint16_t v) {
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    // Two bytes per mono 16-bit sample; for 3 * 44100 samples that is 264600, and the RIFF size
    // adds 36 for the rest of the 44-byte header.
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    // Each sample goes through u16, so the file is little-endian on any host.
    for (const int16_t v : samples)
        u16(static_cast<uint16_t>(v));
    std::fclose(f);
}
