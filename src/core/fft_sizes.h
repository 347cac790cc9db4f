// The transform lengths N the program offers, in the dialog's size buttons, trevask-cli's --n and
// the jobs files alike: the one list everything else is built from.
#pragma once

#include <iterator>
#include <string>
#include <string_view>

// Ascending; each a power of four from 64 to kMaxFFTSize.
inline constexpr int kFftSizes[] = {64, 256, 1024, 4096, 16384, 65536};
inline constexpr int kFftSizeCount = static_cast<int>(std::size(kFftSizes));

// True when N is one of kFftSizes.
constexpr bool IsFftSize(int N)
{
    for (const int size : kFftSizes)
        if (size == N)
            return true;
    return false;
}

// The sizes in ascending order as text, "64, 256, 1024, 4096, 16384" then lastJoiner then "65536"
// (lastJoiner ", " gives a plain list, " or " one for a sentence).
std::string FftSizeList(std::string_view lastJoiner);
