// The code paths of the FFT engine and the choice between them. Internal to the engine; tests and
// benchmarks use it to run every path the processor offers.
//
// Every path gives the same results bit for bit. The baseline path runs on any x86-64 processor
// (SSE2); the wide path needs AVX2 and FMA and is chosen at run time where the processor has them.
#pragma once

enum class FftPath {
    Baseline, // scalar and SSE2 butterflies
    Wide,     // AVX2 butterflies, double-precision products with fused multiply-add
};

// Whether this processor can run the path.
bool FftPathAvailable(FftPath path);

// The path Transform uses: the widest available one unless another was selected.
FftPath ActiveFftPath();

// Makes Transform use `path`; returns false and changes nothing when the processor lacks it.
bool SelectFftPath(FftPath path);
