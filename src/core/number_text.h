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

// The phase factor k from its text, one rule for the dialog's field and trevask-cli: the number is
// read as scanf "%lf" reads it in the C locale (decimal or hexadecimal, a sign allowed) in double
// precision, then narrowed to float. A number that is not finite once narrowed ("nan", "inf",
// 1e39) is no factor: it would make every sample of a synthesis undefined. The same text gives the
// same bits under either syntax whenever both read it.
enum class FactorSyntax {
    // The dialog's field: leading blanks are skipped and the longest prefix that "%lf" takes is
    // the number ("  1.5abc" gives 1.5, "1e" gives 1); nothing when the text begins with no number.
    // A number written with a decimal comma reads as with a point: a comma right after the sign
    // and decimal digits (or none) and before a digit is the decimal point ("0,25" gives 0.25,
    // ",5" 0.5, "-1,5e2" -150); a comma anywhere else ends the number ("1.5,3" gives 1.5).
    Prefix,
    // trevask-cli: the whole text is one number as strtod reads it, with nothing before or after
    // it ("1.5x", " 1" and "1e" are not).
    WholeText,
};
std::optional<float> ReadFactor(std::string_view text, FactorSyntax syntax);
// ReadFactor(text, FactorSyntax::WholeText).
std::optional<float> ParseFactor(std::string_view text);
// Text of k that ParseFactor reads back to exactly k's bits: the shortest float text when it does,
// else the shortest double text of k (which always does).
std::string FactorText(float k);

// The bits of a float, and the float of some bits.
uint32_t FloatBits(float value);
float FloatFromBits(uint32_t bits);
