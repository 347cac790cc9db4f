// Text form of the dialog's float field: shown like printf "%.*g" with precision 6, read back like
// scanf "%lf", both in the C locale whatever the user's locale is.
#pragma once

#include <optional>

#include <QString>

// At most this many characters of an edit's text are read back.
inline constexpr int kMaxFloatTextChars = 399;

// "%.*g" with precision 6: 0.0 gives "0", 0.25 gives "0.25", 1234567 gives "1.23457e+06".
QString FormatFloatField(float value);

// Reads the first kMaxFloatTextChars characters of text the way "%lf" does: leading blanks are
// skipped and the longest prefix that forms a number is taken ("  1.5abc" gives 1.5), then narrowed
// to float. Returns nothing when the text does not begin with a number, and also when the number
// is not finite once narrowed ("nan", "inf", 1e39): such a factor would make every sample of a
// synthesis undefined.
std::optional<float> ParseFloatField(const QString& text);

// True when text is no number for ParseFloatField yet but can still become one by typing on at its
// end: blanks and at most a sign and a decimal point ("", "-", "+", ".", "-."), or a number followed
// by an exponent mark and at most its sign ("1e", "1e-") where the C library does not already read
// that as the number before the mark (glibc does). Text that can never become a number ("abc",
// "--", "e5", "nan", "1e99") is not incomplete.
bool IsIncompleteNumber(const QString& text);
