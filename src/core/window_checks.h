// The checks of one analysis window that every front end makes before it reads anything: N one of
// the program's transform lengths, and the window's first frame within the sound (0 .. its frame
// count, as the dialog's slider allows). With the texts of their faults in the program's language.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The text for a transform length value that is not one of kFftSizes: "N must be one of 64, 256,
// ..., 65536, not <value>."
std::string BadFftSizeText(std::string_view value);

// Whether a window can start at frame nPos of a sound of nFrames frames: 0 <= nPos <= nFrames.
constexpr bool IsWindowStart(int64_t nPos, int64_t nFrames) { return nPos >= 0 && nPos <= nFrames; }

// The text for a first frame that is not a window start: "Position <pos> lies beyond the end of
// <name> (<frames> frames)."
std::string WindowStartText(int64_t nPos, std::string_view name, int64_t nFrames);
