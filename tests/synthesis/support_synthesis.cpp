/*
 * Returns one CXFFT, built on first call and shared by every caller.
 */
#include "support_synthesis.h"

CXFFT& SynthesisEngine()
{
    static CXFFT fft;
    return fft;
}
