// trevask-cli spectrogram: the spectrogram of a whole sound (core/spectrogram.h) written as a PNG
// picture with its axes and colour bar, or as the matrix of levels in dB (.npy for numpy, .csv).
#pragma once

#include <optional>
#include <string>

#include "core/spectrogram_picture.h"
#include "core/stft_settings.h"

namespace CLI {
class App;
}

struct SpectrogramArgs {
    std::string file;
    std::string window = StftSettingsWords{}.window;
    std::string length = StftMillisecondsText(kSpectrogramDefaultLengthMs);
    std::string hop = StftSettingsWords{}.hop;
    int padFactor = 1;
    std::optional<double> floorDb;
    double spanDb = 90.0;
    bool bLogFrequency = false;
    int width = kDefaultPicturePlotWidth, height = kDefaultPicturePlotHeight;
    int nThreads = 0; // 0: one per core
    std::string output;
    bool bForce = false;
};

CLI::App* AddSpectrogramCommand(CLI::App& app, SpectrogramArgs& args);

// Runs it; the exit status (2 for a usage error, found before the sound is analysed).
int RunSpectrogramCommand(const SpectrogramArgs& args);
