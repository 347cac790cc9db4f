// The steps of the intelligibility measures (core/intelligibility.h), one function each, for the
// measures themselves and for tests that check each step on its own. All work on signals already
// at 10 kHz, in double precision.
//
// Frames follow the reference code's loop over frame starts 1:hop:(n - 256) (1-based): 0-based
// starts 0, 128, ... up to but excluding n - 256, so a last frame that would end exactly on the
// last sample is never used.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace intelligibility {

inline constexpr double kRate = 10000.0;       // hertz, the rate every step works at
inline constexpr size_t kFrameLength = 256;    // samples of a frame
inline constexpr size_t kHop = 128;            // samples between frame starts
inline constexpr size_t kDftLength = 512;      // the frame zero-padded to this length
inline constexpr size_t kBandCount = 15;       // one-third-octave bands
inline constexpr double kLowestCentreHz = 150; // centre of band 0; band k is centred at 150 * 2^(k/3)
inline constexpr size_t kRunFrames = 30;       // frames of one run (segment) of the comparison
inline constexpr double kDynamicRangeDb = 40;  // frames further below the loudest are silent
inline constexpr double kClipBetaDb = -15;     // lowest signal-to-distortion ratio kept by clipping

// MATLAB's hanning(256): 0.5 - 0.5 cos(2 pi n / 257) for n = 1 .. 256, no zero at either end.
const std::array<double, kFrameLength>& FrameWindow();

// How many frames the reference's loop visits in n samples: 0 when n <= 256, otherwise
// (n - 257) / 128 + 1.
size_t FrameCount(size_t n);

struct SilenceRemoved {
    std::vector<double> reference; // (nKept - 1) * 128 + 256 samples, or none when nKept is 0
    std::vector<double> test;      // as many
    size_t nKept = 0;              // frames kept
};

// Each frame of both signals windowed by FrameWindow; frame j is kept when
// 20 log10(|w x_j| / 16) - (the largest such level of the reference's frames) + 40 > 0, that is,
// when the windowed reference frame's norm is less than 40 dB below the largest; a frame of zero
// norm is never kept. The kept windowed frames are overlap-added at 0, 128, 256, ... in their
// order. reference and test must have the same length. Nothing is kept when there is no frame
// (n <= 256) or every reference frame has zero norm.
SilenceRemoved RemoveSilentFrames(std::span<const double> reference, std::span<const double> test);

// Bins [first, end) of the 512-point DFT (bin k at k * 10000 / 512 Hz) that make up a band.
struct BinRange {
    size_t first = 0;
    size_t end = 0;
};

// The bins of the 15 bands as the reference's thirdoct computes them: the band's lower and upper
// edges are the geometric means of its centre with the centres a third of an octave below and
// above (150 * 2^((2k - 1)/6) and 150 * 2^((2k + 1)/6) Hz); each edge moves to the nearest bin
// (the lower one on a tie), and the band holds the bins from its lower edge's bin up to, not
// including, its upper edge's bin. Bands 0 .. 14 are bins [7, 9), [9, 11), ... [174, 219).
const std::array<BinRange, kBandCount>& ThirdOctaveBands();

// The envelopes of a signal: for each frame (FrameCount(x.size()) of them), its windowed samples'
// 512-point DFT X (zero-padded, unnormalised: X[k] = sum x[n] exp(-2 pi i k n / 512)) and per
// band sqrt(sum over the band's bins of |X[k]|^2).
struct BandEnvelopes {
    size_t nFrames = 0;
    std::vector<double> values; // band-major: values[band * nFrames + frame]
    const double* Band(size_t band) const { return values.data() + band * nFrames; }
};
BandEnvelopes ComputeBandEnvelopes(std::span<const double> x);

// The 512-point DFT bins 0 .. 256 of frame (256 samples, zero-padded), unnormalised as above.
// O(N log N), radix 2, twiddle factors from the C library's cos and sin in double precision.
void FrameSpectrum(const double* frame, double* re, double* im);

// The correlation coefficient of x and y (n values each): the inner product of the two after each
// is made zero-mean and unit-norm. 0 when all values of x, or all of y, are equal.
double Correlation(const double* x, const double* y, size_t n);

// STOI's normalisation and clipping of one band over one run (kRunFrames values each): the test
// envelope times |clean| / |test| (Euclidean norms over the run), then at each frame the smaller of
// that and (1 + 10^(15/20)) times the clean value. When |test| is 0 the result is all zeros.
void ClipRun(const double* clean, const double* test, double* clipped);

// STOI's intermediate values: for each run m (runs 0 .. nFrames - 30, run m covering frames
// m .. m + 29) and band j, Correlation(clean, ClipRun(clean, test)) at [m * 15 + j]. Empty when
// nFrames < 30. clean and test must have the same nFrames.
std::vector<double> StoiRunScores(const BandEnvelopes& clean, const BandEnvelopes& test);

// ESTOI's normalisation of one run's 15 x 30 matrix (band-major: m[band * 30 + frame]): each row
// made zero-mean, then unit-norm; then each column made zero-mean, then unit-norm. A row or column
// whose values are all equal becomes zero instead.
void NormaliseRowsThenColumns(double* m);

// ESTOI's intermediate values: for each run m, the mean over its 30 frames of the inner products
// of the clean and test columns after NormaliseRowsThenColumns. Empty when nFrames < 30.
std::vector<double> EstoiRunScores(const BandEnvelopes& clean, const BandEnvelopes& test);

} // namespace intelligibility
