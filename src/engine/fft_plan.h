// A transform plan: the FFT of one length N over a buffer that its caller owns.
//
// The plan is a small value (N and its pass count). The twiddle tables it reads are the engine's
// process-wide tables, built once on first use (by the first plan or the first CXFFT), read-only
// afterwards and safe to share between threads. So any number of plans, for the same or different
// N, can run at once on different threads, each over its own buffer.
//
// Scaling and precision are those of CXFFT::Transform (engine/xfft.h): the forward, unnormalised
// DFT in natural order, each product with its sum evaluated in double precision and rounded once
// when stored; a plan and the engine's façade give the same bits for the same input.
#pragma once

#include <memory>
#include <new>

#include "engine/xfft.h"

// Whether N is a length the engine transforms: a power of four from 16 to 65536.
bool IsFftLength(int N);

// Builds the cosine table and the twiddle tables derived from it, once per process; later calls
// return at once. Thread-safe.
void EnsureFftTables();

class FftPlan {
public:
    // A plan for N (any int; see Transform for lengths the engine does not transform). Builds the
    // tables on first use; allocates nothing.
    explicit FftPlan(int N);

    int Size() const { return nSize; }
    // True for a length the engine transforms (IsFftLength).
    bool IsSupported() const { return nPasses > 0; }

    // Replaces data[0 .. N-1] by its forward transform. For a length the engine does not transform,
    // entries 0 .. min(N, 65536)-1 are set to zero instead (nothing when N <= 0). data must hold N
    // entries and be aligned to 32 bytes (MakeFftBuffer, FFTData). Allocates nothing,
    // evaluates no trigonometric function, and touches nothing but data: re-entrant.
    void Transform(FFTComplex* data) const;

private:
    int nSize;
    int nPasses; // radix-4 passes, 0 for a length the engine does not transform
};

// A buffer of complex entries for a plan's caller, aligned to a cache line, uninitialised.
struct FftBufferDelete {
    void operator()(FFTComplex* p) const { ::operator delete[](p, std::align_val_t{64}); }
};
using FftBuffer = std::unique_ptr<FFTComplex[], FftBufferDelete>;
// n entries (n >= 1); throws std::bad_alloc when the memory is not there.
inline FftBuffer MakeFftBuffer(int n)
{
    return FftBuffer(static_cast<FFTComplex*>(
        ::operator new[](sizeof(FFTComplex) * static_cast<size_t>(n), std::align_val_t{64})));
}
