// Numbers as text for files that machines read back: every float and double is written so that
// reading it back gives the same bits, whatever the locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The shortest decimal text that reads back, as a float, to value's bits ("0.1", "-3.1415927",
// "1e-30"); "inf", "-inf" and "nan" for the values that have no number.
std::string FloatText(float value);
// The same for a double.
std::string DoubleText(double value);

// The phase factor k from its text as the dialog reads its field: the number read in double
// precision, then narrowed to float. Here the whole text must be the number (a leading '+' is
// allowed); nothing for any other text and for a number that is not finite once narrowed.
std::optional<float> ParseFactor(std::string_view text);
// Text of k that ParseFactor reads back to exactly k's bits: the shortest float text when it does,
// else the shortest double text of k (which always does).
std::string FactorText(float k);

// The bits of a float, and the float of some bits.
uint32_t FloatBits(float value);
float FloatFromBits(uint32_t bits);
