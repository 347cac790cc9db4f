/*
 * Hands out one static CXFFT, built on first call and shared by every caller.
 */
#include "support_core.h"

CXFFT& SynthesisEngine()
{
    static CXFFT fft;
    return fft;
}
