// A listening test made from a set of stimuli, to be run by opening one file in a browser: in
// <folder>/kit the stimuli copied under blind names ("01.wav", ...) in an order drawn from a seed,
// and index.html, one static page (no server, no network: its script and style are inline) that
// plays them one by one, takes a rating from 1 to 5 and a typed transcription for each, and saves
// the answers as a CSV file (listener,stimulus,rating,transcription). The key that says what each
// blind name is lies in <folder>/key.csv, outside the kit handed to listeners. The page speaks
// Russian and English: it starts in the given language and has a switch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/messages.h"

struct KitStimulus {
    std::string path;   // the stimulus file
    std::string fields; // its description for the key: CSV fields, joined by commas
};

// The order of n stimuli for seed: a permutation, the same on every machine.
std::vector<size_t> KitOrder(size_t n, uint64_t seed);

// Writes the kit and the key (fieldsHeader names the stimuli's fields); false with the reason in
// error. Existing files are replaced only with bForce.
bool WriteListeningKit(const std::string& folder, const std::vector<KitStimulus>& stimuli,
                       const std::string& fieldsHeader, uint64_t seed, Language language, bool bForce,
                       std::string& error);

// The files WriteListeningKit writes for n stimuli under folder, so that a command can check them
// all before it makes anything.
std::vector<std::string> KitDestinations(const std::string& folder, size_t n);

// The page for the stimuli named names (in the kit folder), in language at first.
std::string KitPage(const std::vector<std::string>& names, Language language);
