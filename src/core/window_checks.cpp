/*
 * Fills the program's message templates for a bad transform length and an out-of-range window
 * start with their values.
 */
#include "core/window_checks.h"

#include "core/fft_sizes.h"
#include "core/messages.h"

std::string BadFftSizeText(std::string_view value) { return Text(Msg::BadSize, {FftSizeList(", "), value}); }

std::string WindowStartText(int64_t nPos, std::string_view name, int64_t nFrames)
{
    return Text(Msg::PositionBeyondEnd, {std::to_string(nPos), name, std::to_string(nFrames)});
}
