/*
 * Checks at compile time that the list ends at the engine's largest size, and joins the sizes into
 * a sentence of text.
 */
#include "core/fft_sizes.h"

#include "engine/xfft.h"

static_assert(kFftSizes[kFftSizeCount - 1] == kMaxFFTSize, "the largest size is the engine's largest");

std::string FftSizeList(std::string_view lastJoiner)
{
    std::string text;
    for (int i = 0; i < kFftSizeCount; ++i) {
        if (i > 0)
            text += i + 1 == kFftSizeCount ? std::string(lastJoiner) : std::string(", ");
        text += std::to_string(kFftSizes[i]);
    }
    return text;
}
