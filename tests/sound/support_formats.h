// Fixtures in the formats read through libsndfile: a source made here (tones and a little noise,
// 16 or 24 bits) written as a WAV file, then converted by sox (FLAC, Ogg Vorbis, MP3, AIFF, AIFC,
// CAF, W64) or written by libsndfile itself (Opus, RF64), at test time. Each fixture comes with
// the reference values of its frames: sox's own decoding for the lossless formats, libsndfile's
// reading from the start for the lossy ones.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support_wav.h"

struct FormatCase {
    const char* name;
    const char* extension; // of the file made, which names its format to sox
    uint16_t nChannels;
    uint16_t nBits;        // of the source: 16 or 24
    bool bLossless;        // decoded samples equal the source's
    int nSndfileFormat;    // 0: sox converts the source; otherwise libsndfile writes this format
};
void PrintTo(const FormatCase& c, std::ostream* os);

// Every format, mono and stereo, 16 and 24 bits where the format keeps them.
const std::vector<FormatCase>& FormatCases();

inline constexpr uint32_t kFormatRate = 48000;
inline constexpr int32_t kFormatSourceFrames = 60000;

struct FormatFixture {
    std::string path;
    std::string sourcePath;   // the WAV file the fixture was made from
    std::vector<float> values; // reference analysis value of every frame the file holds
};

// Makes the fixture of c in dir. Fails the current test (and returns no path) when it cannot.
FormatFixture MakeFormatFixture(const FormatCase& c, const TempDir& dir);

// The analysis values of interleaved float samples (full scale 1) as a WAV file of 32-bit floats
// gives them: the mean of each frame's samples times 32768, summed in double precision.
std::vector<float> ValuesOfFloatFrames(const std::vector<float>& samples, int channels);
// libsndfile's reading of path from its start (sf_readf_float), as values; empty when it cannot
// open the file. channels receives its channel count.
std::vector<float> SndfileValuesFromStart(const std::string& path, int* channels = nullptr);
// sox's decoding of path to 32-bit integers, as values on the 16-bit scale.
std::vector<float> SoxValues(const std::string& path, int channels);
// An MP3 file in which libsndfile's seek lands beside the frame asked for, or decodes the frames
// after it differently from a reading from the start (libmpg123 behind it): 6 s of two tones at
// 8 kHz, mono, made by sox in dir. Empty when sox cannot make it.
std::string MakeMp3WithInexactSeeks(const TempDir& dir);
// Runs sox with args (quoted by the caller); true when it succeeds.
bool RunSox(const std::string& args);
std::string ShellQuoted(const std::string& path);
