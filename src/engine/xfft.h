// The FFT engine: an in-place radix-4 decimation-in-frequency transform, with every twiddle read
// from one cosine table of 65536-point resolution.
//
// Two ways to run it. FftPlan (engine/fft_plan.h) transforms one N over a buffer its caller owns and
// is re-entrant: that is what the synthesis, trevask-cli and any work on several threads use. CXFFT
// is the dialog's façade over one plan: its nSize is the dialog's N and its buffer is the
// process-wide FFTData, shared by the dialog's analyses and mixing. Both give the same bits.
//
// Scaling: Transform computes the forward, unnormalised DFT in natural order,
//   X[k] = sum_{n=0}^{N-1} x[n] * exp(-2*pi*i*n*k/N),
// no factor 1/N. Storage is single precision; each product with its sum is evaluated in double
// precision and rounded once when stored, so the results are reproducible bit for bit.
#pragma once

#include <cstdint>

// One complex entry of the work buffer: real part first, imaginary part second.
struct FFTComplex {
    float re;
    float im;
};

inline constexpr int kMaxFFTSize = 65536;
inline constexpr int kCosTableSize = 81920; // one and a quarter periods of 65536 points

// The work buffer shared by the analysis and the mixing: they write their input here, call
// Transform and read the result here. A transform of length N touches entries 0 .. N-1 only.
// All zero at program start. Aligned to a cache line.
alignas(64) extern FFTComplex FFTData[kMaxFFTSize];

// CosTable[i] = cos(2*pi*i/65536) rounded to float, for i = 0 .. 81919.
extern float CosTable[kCosTableSize];
// NegSinTable[m] = CosTable[16384 + m] = -sin(2*pi*m/65536), for m = 0 .. 65535.
extern const float* NegSinTable;
// cos(pi/4) in single precision (CosTable[8192]) and its negation.
extern float Cos45;
extern float NegCos45;

class CXFFT {
public:
    // Builds CosTable and the values derived from it (once per process, see EnsureFftTables);
    // nSize starts at 65536.
    CXFFT();
    virtual ~CXFFT();

    CXFFT(const CXFFT&) = delete;
    CXFFT& operator=(const CXFFT&) = delete;

    // Replaces FFTData[0 .. nSize-1] by its forward transform. For an nSize that is not a power of
    // four from 16 to 65536, entries 0 .. nSize-1 are set to zero instead (nothing when nSize <= 0).
    // Allocates nothing and evaluates no trigonometric function. Not re-entrant (FFTData is one per
    // process): FftPlan(nSize).Transform over a buffer of one's own is.
    void Transform();

    // The transform length N, the one N of the whole program; read and written directly.
    int nSize = 65536;
};
