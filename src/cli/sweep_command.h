// trevask-cli sweep: the classic magnitude-versus-phase experiment on one speech file. For every
// window length and mode it makes the stimulus with the whole-sound short-time synthesis (the same
// request `trevask-cli stft` makes, with its recipe beside it), scores it against the speech with
// STOI and ESTOI, and writes in the output folder:
//   stimuli/<mode>-<window>-<length>ms[-snr<dB>dB].wav and .json   each stimulus and its recipe
//   table.csv    mode,window,length_ms,hop,snr,stoi,estoi (hop in samples, snr empty without noise)
//   estoi.svg, estoi.png   ESTOI against the window length (logarithmic), one line per mode
// and with --kit a listening test (cli/listening_kit.h): kit/ and key.csv.
// Stimuli are made and scored on several threads at once; a progress line is shown when standard
// error is a terminal.
#pragma once

#include <string>

#include "core/stft_settings.h"

namespace CLI {
class App;
}

struct SweepArgs {
    std::string speech, outDir;
    std::string lengths = "2,4,8,16,32,64,128,256,512,1024"; // milliseconds
    std::string window = StftSettingsWords{}.window;
    std::string hop = StftSettingsWords{}.hop;
    std::string modes = "magnitude-random-phase,magnitude-zero-phase,phase-unit-magnitude,phase-average-magnitude";
    std::string snr; // empty: no noise
    std::string seed = "0";
    int nThreads = 0; // 0: one per core
    bool bKit = false;
    std::string kitSeed = "1";
    bool bForce = false;
};

// Adds the "sweep" sub-command with its options, bound to args.
CLI::App* AddSweepCommand(CLI::App& app, SweepArgs& args);

// Runs it; the exit status (2 for words that mean nothing, before anything is written; 1 when a
// file cannot be read or written or a stimulus has no score).
int RunSweep(const SweepArgs& args);
