// What the bytes of a sound file say a reader must deliver: an independent reading of the chunk
// records and the samples, against which CXWave's results are checked after every operation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sound/analysed_wave.h"

// The object under test, with its chunk records in view.
class Probe final : public CAnalysedWave {
public:
    using CAnalysedWave::CAnalysedWave;
    const ChunkInfo& Riff() const { return ckRiff; }
    const ChunkInfo& Format() const { return ckFormat; }
};

// Each check appends nothing when it holds; otherwise it sets err (when still empty) to a
// description of the violation.
struct Model {
    Probe* wave = nullptr;
    const std::vector<uint8_t>* bytes = nullptr; // the file now open (or last opened)

    // After a successful Open: the chunk records point at chunks that lie where the file says,
    // the format record holds the file's bytes, the frame count follows from them, and the
    // encoding is one the tool decodes.
    void CheckOpened(std::string& err);
    // The window buffer holds, for every frame it covers, the file's bytes of that frame when
    // it lies in the data, and zero bytes otherwise; it never exceeds the largest window.
    void CheckWindow(std::string& err) const;
    void CheckWindowAfterAnalysis(int N, std::string& err) const;
    // Extremes finite and ordered, bins 0 .. N/2-1 finite, the steps of the unwrapped phase within
    // pi, and bin 0 the sum of the values of the window's frames.
    void CheckSpectrum(int N, int32_t pos, std::string& err) const;
    void CheckSetWindowLength(int32_t n, int32_t oldLength, bool result, std::string& err) const;
    void CheckPosit(int32_t centre, int32_t state, std::string& err) const;
    // DecodeWindowValues gives the value of each frame the file holds (the mean of its channels),
    // and zero outside the data.
    void CheckDecode(int32_t pos, int32_t count, std::string& err) const;

private:
    enum class Kind { None, U8, I16, I24, I32, F32, F64, MuLaw, ALaw, Coded };
    // The analysis value of frame pos + n: the mean of its channels' samples.
    float Value(int64_t pos, int64_t n) const;
    // Channel c of the frame at p, unrounded, on the 16-bit scale.
    double Sample(const uint8_t* frame, int c) const;

    // Bytes of a window frame: nBlockAlign, or 2 per channel for decoded block-compressed frames.
    int64_t FrameBytes() const;
    // Block-compressed files: decodes every frame from the start, without seeking, through
    // libsndfile shown the file's format, fact and data chunks, and marks the blocks that are cut
    // short or carry headers no encoder writes. False (and err set) when it cannot.
    bool DecodeWhole(std::string& err);
    // The decoded frame (2 bytes per channel); zeros for a frame of a damaged block or beyond
    // what the decoder delivered.
    const uint8_t* CodedFrame(int64_t frame) const;

    Kind kind = Kind::None;
    int channels = 0;
    int sampleBytes = 0;
    std::vector<uint8_t> decoded; // Coded: the decoded frames, little-endian 16-bit samples
    std::vector<bool> intact;     // Coded: per block
    int64_t codedFrames = 0;
    int64_t samplesPerBlock = 0;
};
