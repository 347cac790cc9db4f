// Text form of the dialog's float field: shown like printf "%.*g" with precision 6, with the decimal
// separator of the program's language (whatever the user's locale is), read back by the program's
// rule for the phase factor, which takes a decimal comma as well as a point.
#pragma once

#include <optional>

#include <QString>

#include "core/messages.h"

// At most this many characters of an edit's text are read back.
inline constexpr int kMaxFloatTextChars = 399;

// "%.*g" with precision 6: 0.0 gives "0", 0.25 gives "0.25", 1234567 gives "1.23457e+06".
QString FormatFloatField(float value);
// The same with language's decimal separator: a comma in Russian ("0,25"), a point in English.
QString FormatFloatField(float value, Language language);

// The factor in the first kMaxFloatTextChars characters of text, read by the program's one rule
// for the factor (ReadFactor with FactorSyntax::Prefix, core/number_text.h): leading blanks
// skipped, the longest prefix that "%lf" takes (a decimal comma read as a point), narrowed to
// float, nothing when that is no finite float.
std::optional<float> ParseFloatField(const QString& text);

// True when text is no number for ParseFloatField yet but can still become one by typing on at its
// end: blanks and at most a sign and a decimal point or comma ("", "-", "+", ".", "-.", ","), or a number followed
// by an exponent mark and at most its sign ("1e", "1e-") where the C library does not already read
// that as the number before the mark (glibc does). Text that can never become a number ("abc",
// "--", "e5", "nan", "1e99") is not incomplete.
bool IsIncompleteNumber(const QString& text);
