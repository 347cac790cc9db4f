// The wide (AVX2 + FMA) transform of the FFT engine and its twiddle tables. Internal to the engine.
//
// The tables are filled from CosTable by BuildWideTwiddles (plain x86-64 code, run by the engine's
// constructor); TransformWide may only run on a processor with AVX2 and FMA.
#pragma once

#include "engine/xfft.h"

namespace fft_wide {

// Twiddles of the spans L = 64 .. 65536, for the butterflies at offsets j = 8i .. 8i+7 of a group:
// 48 values per block of eight offsets, for k = 1, 2, 3 in turn eight cosines CosTable[k*j*t]
// then eight negated sines NegSinTable[k*j*t] (t = 65536 / L), the eight offsets in the lane order
// kLaneOffset of the butterfly kernel. Spans follow each other from L = 64 up. Held in double
// precision (exact copies of the single-precision table values) to spare the kernel conversions.
inline constexpr int kSpanTwiddleCount = 6 * (16 + 64 + 256 + 1024 + 4096 + 16384);
extern double SpanTwiddles[kSpanTwiddleCount];

// Offset j + kLaneOffset[e] of a block is held in lane e of the kernel's registers.
inline constexpr int kLaneOffset[8] = {0, 1, 4, 5, 2, 3, 6, 7};

// Start of the twiddles of span L = 4^p in SpanTwiddles, by p = 3 .. 8 (the spans below come
// first). A table, not a function: this header is also compiled for AVX2, and an inline function
// compiled there could be the one the baseline code calls.
inline constexpr int kSpanTwiddleStart[9] = {0, 0, 0, 0, 96, 480, 2016, 8160, 32736};

// The twiddles of a group of span 16 as the kernel uses them: for k = 1, 2, 3, the low and the high
// half, cosines then negated sines, each as four doubles (value of offset 2h, twice, then of
// offset 2h+1, twice). Offsets 0 and 2 are not multiplied by table values; their entries are 1, 0.
extern double Span16Twiddles[3 * 2 * 2 * 4];

// Fills SpanTwiddles and Span16Twiddles from CosTable; CosTable must be built.
void BuildWideTwiddles();

// The last two passes (spans 16 and 4) and the digit reversal of the N = 4^passes entries at x,
// passes = 4 .. 8, held in blocks of eight split entries after the passes of span 64 and above.
// Writes the result interleaved in natural order.
void FinishWide(float* x, int passes);

// True when this build holds the wide code (an x86-64 build with the AVX2 translation units).
extern const bool WideCodeBuilt;

// The transform of FFTData[0 .. N-1], N = 4^passes, passes = 2 .. 8, including the digit reversal.
void TransformWide(FFTComplex* x, int N, int passes);

} // namespace fft_wide
