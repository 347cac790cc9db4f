// The two sound files of the synthesis benchmarks: 3-second 44.1 kHz tones with noise (220 and
// 330 Hz), written to a folder of their own under the temporary folder and removed with it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/xfft.h"
#include "tools_wav.h"

struct SoundPair {
    std::filesystem::path dir;
    std::string a, b;

    // name: part of the folder's name, so that two benchmarks running at once keep apart; base: the
    // folder to make it in.
    explicit SoundPair(const std::string& name,
                       const std::filesystem::path& base = std::filesystem::temp_directory_path())
        : dir(base / (name + "-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(dir);
        a = (dir / "a.wav").string();
        b = (dir / "b.wav").string();
        WriteBenchWav(a, 44100, BenchSignal(3 * 44100, 220.0, 1));
        WriteBenchWav(b, 44100, BenchSignal(3 * 44100, 330.0, 2));
    }
    ~SoundPair() { std::filesystem::remove_all(dir); }
    SoundPair(const SoundPair&) = delete;
    SoundPair& operator=(const SoundPair&) = delete;
};

// The benchmark's one engine, built on first use.
inline CXFFT& BenchEngine()
{
    static CXFFT fft;
    return fft;
}
