// The dialog's number field text (shown as "%.*g" with precision 6, read back by the program's rule
// for the phase factor, at most 399 characters of it) and the conversion from dialog units to
// pixels.
#include <cmath>
#include <limits>
#include <optional>

#include <QFont>
#include <QFontMetrics>
#include <gtest/gtest.h>

#include "app/dialog_units.h"
#include "app/float_text.h"
#include "app/synth_title.h"

namespace {

// One value and the exact text FormatFloatField must produce for it.
struct FormatCase {
    float value;
    const char* szText;
};

class FormatFloatFieldTest : public ::testing::TestWithParam<FormatCase> {};

// Values are rounded to six significant digits in the %g style: 1234567 becomes 1.23457 with
// exponent 6, not below the precision, so it is shown as 1.23457e+06, while 123456 has exponent 5
// and stays fixed; 1e-7 has exponent -7, below -4, so it also takes exponent form. 0.1f, stored
// slightly above 0.1, still shows as 0.1.
TEST_P(FormatFloatFieldTest, ShowsSixSignificantDigits)
{
    EXPECT_EQ(FormatFloatField(GetParam().value).toStdString(), GetParam().szText);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatFloatFieldTest,
                         ::testing::Values(FormatCase{0.0f, "0"}, FormatCase{0.25f, "0.25"},
                                           FormatCase{-0.5f, "-0.5"}, FormatCase{0.1f, "0.1"},
                                           FormatCase{1234567.0f, "1.23457e+06"},
                                           FormatCase{1e-7f, "1e-07"},
                                           FormatCase{123456.0f, "123456"},
                                           FormatCase{3.14159274f, "3.14159"}));

// The rule itself (blanks, the longest prefix, narrowing, refusals) is tested in tests/core; the
// field adds its length limit.
TEST(ParseFloatField, ReadsOnlyTheFirst399Characters)
{
    // 398 blanks and "7" fit; with 399 blanks the digit is beyond the part that is read.
    EXPECT_EQ(ParseFloatField(QString(398, QLatin1Char(' ')) + QStringLiteral("7")), 7.0f);
    EXPECT_FALSE(ParseFloatField(QString(399, QLatin1Char(' ')) + QStringLiteral("7")));
    // A number cut by the limit is read as far as it goes.
    EXPECT_EQ(ParseFloatField(QString(397, QLatin1Char(' ')) + QStringLiteral("123")), 12.0f);
}

// Shown text keeps six digits, so reading it back lands within a relative 1e-5 of the value.
TEST(ParseFloatField, RoundTripsWhatIsShown)
{
    for (float v : {0.0f, 0.25f, -3.5f, 1e-5f, 12345.6f}) {
        const std::optional<float> back = ParseFloatField(FormatFloatField(v));
        ASSERT_TRUE(back.has_value());
        // For 0 the allowed error is 0, so "0" must read back exactly; for 12345.6 it is about
        // 0.12.
        EXPECT_NEAR(*back, v, std::fabs(v) * 1e-5f) << v;
    }
}

// n scaled by num / den, and the rounded result expected.
struct MulDivCase {
    int n, num, den, expected;
};

class MulDivRoundTest : public ::testing::TestWithParam<MulDivCase> {};

// 358 * 6 / 4 = 537 exactly, while 334 * 13 / 8 = 542.75 rounds to 543; -1 * 6 / 4 = -1.5 rounds
// away from zero to -2.
TEST_P(MulDivRoundTest, RoundsHalvesAwayFromZero)
{
    const MulDivCase& c = GetParam();
    EXPECT_EQ(MulDivRound(c.n, c.num, c.den), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MulDivRoundTest,
                         ::testing::Values(MulDivCase{358, 6, 4, 537}, MulDivCase{334, 13, 8, 543},
                                           MulDivCase{1, 6, 4, 2},   // 1.5 -> 2
                                           MulDivCase{3, 5, 4, 4},   // 3.75 -> 4
                                           MulDivCase{9, 13, 8, 15}, // 14.625 -> 15
                                           MulDivCase{5, 13, 8, 8},  // 8.125 -> 8
                                           MulDivCase{-1, 6, 4, -2}, MulDivCase{0, 7, 4, 0}));

TEST(DialogUnits, BaseUnitsComeFromTheAlphabetsWidthAndTheFontHeight)
{
    // The expectations are computed from the same font's metrics, so they hold whichever face Qt
    // actually picks for the family.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    // 118 characters, half of which is 59: w / 59 is twice the mean width, and (w / 59 + 1) / 2
    // rounds it, e.g. w = 826 gives 14, then 15 / 2 = 7.
    ASSERT_EQ(BaseUnitAlphabet().size(), 52 + 66);
    const int w = metrics.horizontalAdvance(BaseUnitAlphabet());
    const DialogBaseUnits base = BaseUnitsOf(font);
    EXPECT_EQ(base.cx, (w / 59 + 1) / 2);
    EXPECT_EQ(base.cy, metrics.ascent() + metrics.descent());
    // A bigger font gives bigger units.
    font.setPixelSize(26);
    const DialogBaseUnits big = BaseUnitsOf(font);
    EXPECT_GT(big.cx, base.cx);
    EXPECT_GT(big.cy, base.cy);
}

TEST(DialogUnits, RectanglesConvertPositionAndSizeEachOnTheirOwn)
{
    // x and widths scale by 6 / 4, y and heights by 13 / 8.
    const DialogBaseUnits base{6, 13};
    // 35 * 13 / 8 = 56.875 gives 57 and 12 * 13 / 8 = 19.5 gives 20; converting the bottom edge 47
    // instead would give 76 and a height of 19, so the size is scaled on its own.
    EXPECT_EQ(DluRectToPixels(QRect(286, 35, 57, 12), base), QRect(429, 57, 86, 20));
    EXPECT_EQ(DluRectToPixels(QRect(0, 0, 358, 334), base), QRect(0, 0, 537, 543));
}

// The amplitude and phase choices and the title they must give; 1 and 2 pick the first or second
// name, 0 gives Without.
struct TitleCase {
    int nAmpl, nPhase;
    const char* szExpected;
};

class ProposeSynthTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ProposeSynthTitleTest, JoinsTheAmplitudeAndThePhasePart)
{
    const TitleCase& c = GetParam();
    EXPECT_EQ(ProposeSynthTitle(c.nAmpl, c.nPhase, QStringLiteral("A"), QStringLiteral("B")),
              QString::fromUtf8(c.szExpected));
}

INSTANTIATE_TEST_SUITE_P(Cases, ProposeSynthTitleTest,
                         ::testing::Values(TitleCase{1, 2, "A_Ampl__B_Phaze"},
                                           TitleCase{2, 1, "B_Ampl__A_Phaze"},
                                           TitleCase{1, 1, "A_Ampl__A_Phaze"},
                                           TitleCase{0, 0, "Without_Ampl__Without_Phaze"},
                                           TitleCase{2, 0, "B_Ampl__Without_Phaze"},
                                           TitleCase{0, 2, "Without_Ampl__B_Phaze"}));

} // namespace
