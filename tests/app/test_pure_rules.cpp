// Pure rules of the dialog on today's desktop, case by case: which text in the number field is
// incomplete rather than wrong, which desktop language gives which program language, how the
// lower layers' Russian texts are put into the user's language piece by piece, how a long path is
// shortened, where frames and windows lie in the overview and how far apart its ticks are, and the
// list of recent files.
#include <ostream>
#include <string>

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

#include "app/float_text.h"
#include "app/language.h"
#include "app/notice_text.h"
#include "app/overview_data.h"
#include "app/path_label.h"
#include "app/recent_files.h"

namespace {

std::string CaseName(const char* text)
{
    std::string name;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            name += c;
        else if (c == '-')
            name += "Minus";
        else if (c == '+')
            name += "Plus";
        else if (c == '.')
            name += "Dot";
        else if (c == ' ')
            name += "Blank";
        else
            name += "X";
    }
    return name.empty() ? "Empty" : name;
}

// ---- the number field: incomplete text ---------------------------------------------------------

struct IncompleteCase {
    const char* szText;
    bool bIncomplete;
};

void PrintTo(const IncompleteCase& c, std::ostream* os) { *os << '"' << c.szText << '"'; }

class IncompleteNumberTest : public ::testing::TestWithParam<IncompleteCase> {};

TEST_P(IncompleteNumberTest, OnlyTextThatCanStillBecomeANumberIsIncomplete)
{
    EXPECT_EQ(IsIncompleteNumber(QString::fromUtf8(GetParam().szText)), GetParam().bIncomplete);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IncompleteNumberTest,
    ::testing::Values(
        // Can still become a number by typing on.
        IncompleteCase{"", true}, IncompleteCase{"  ", true}, IncompleteCase{"-", true},
        IncompleteCase{"+", true}, IncompleteCase{".", true}, IncompleteCase{"-.", true},
        IncompleteCase{" +.", true},
        // Numbers already: not incomplete (and no message either). "%lf" reads "1e" as 1.
        IncompleteCase{"-1", false}, IncompleteCase{"0.25", false}, IncompleteCase{"1e5", false},
        IncompleteCase{"1e", false}, IncompleteCase{"-2.5E+", false},
        // Never a number, whatever follows.
        IncompleteCase{"abc", false}, IncompleteCase{"--", false}, IncompleteCase{"e5", false},
        IncompleteCase{".e", false}, IncompleteCase{"-e", false}, IncompleteCase{"nan", false},
        IncompleteCase{"1e39", false}, IncompleteCase{"1e+99", false},
        IncompleteCase{"1ee", false}, IncompleteCase{"+-", false}),
    [](const auto& info) { return CaseName(info.param.szText); });

// ---- the program's language --------------------------------------------------------------------

struct LanguageCase {
    const char* szName;
    QStringList uiLanguages;
    UiLanguage expected;
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.szName; }

class ChooseLanguageTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(ChooseLanguageTest, EnglishOnlyForAnEnglishDesktop)
{
    EXPECT_EQ(ChooseLanguage(GetParam().uiLanguages), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, ChooseLanguageTest,
    ::testing::Values(
        LanguageCase{"EnglishUS", {"en-US", "en"}, UiLanguage::English},
        LanguageCase{"EnglishGB", {"en-GB"}, UiLanguage::English},
        LanguageCase{"Russian", {"ru-RU", "ru"}, UiLanguage::Russian},
        LanguageCase{"CLocale", {"C"}, UiLanguage::Russian},
        LanguageCase{"Nothing", {}, UiLanguage::Russian},
        LanguageCase{"German", {"de-DE", "de"}, UiLanguage::Russian},
        LanguageCase{"GermanThenEnglish", {"de-DE", "en-US"}, UiLanguage::Russian},
        LanguageCase{"EnglishThenRussian", {"en-US", "ru-RU"}, UiLanguage::English},
        LanguageCase{"Ukrainian", {"uk-UA"}, UiLanguage::Russian}),
    [](const auto& info) { return std::string(info.param.szName); });

// ---- the lower layers' texts in the user's language --------------------------------------------

struct NoticeCase {
    const char* szName;
    const char* szText;
    const char* szExpected;
};

void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.szName; }

class TranslateNoticeTest : public ::testing::TestWithParam<NoticeCase> {};

// A translation that marks every piece it is asked for: <piece>.
QString Mark(const QString& piece) { return QLatin1Char('<') + piece + QLatin1Char('>'); }

TEST_P(TranslateNoticeTest, TranslatesEveryKnownPieceAndNothingElse)
{
    EXPECT_EQ(TranslateNoticeText(QString::fromUtf8(GetParam().szText), Mark).toStdString(),
              GetParam().szExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TranslateNoticeTest,
    ::testing::Values(
        NoticeCase{"Whole", "Файл не открывается.", "<Файл не открывается.>"},
        NoticeCase{"FramedWithAPath",
                   "Сообщение о звуковом файле - /tmp/a b.wav:\nФайл не открывается.",
                   "<Сообщение о звуковом файле - >/tmp/a b.wav:\n<Файл не открывается.>"},
        NoticeCase{"LongestPieceFirst", "Неизвестная ошибка воспроизведения звукового файла.",
                   "<Неизвестная ошибка воспроизведения звукового файла.>"},
        NoticeCase{"ShorterPieceAlone", "Сообщение о звуковом файле - x:\nНеизвестная ошибка",
                   "<Сообщение о звуковом файле - >x:\n<Неизвестная ошибка>"},
        NoticeCase{"NumbersAroundAPiece",
                   "PositWindow() = 1\n\nПлохая ошибка.\nНе удалось провильно "
                   "позиционироваться на сигнале.",
                   "PositWindow() = 1\n\n<Плохая ошибка.\nНе удалось провильно "
                   "позиционироваться на сигнале.>"},
        NoticeCase{"UnknownTextUnchanged", "Что-то новое.", "Что-то новое."},
        NoticeCase{"DeviceTextOfTheSystem", "No such file or directory",
                   "No such file or directory"}),
    [](const auto& info) { return std::string(info.param.szName); });

TEST(TranslateNotice, WithoutATranslatorTheTextStaysAsWritten)
{
    const QString text = QStringLiteral("Сообщение о звуковом файле - /x.wav:\nФайл не открывается.");
    EXPECT_EQ(TranslateNoticeText(text), text);
}

// ---- long paths ---------------------------------------------------------------------------------

struct ElideCase {
    const char* szName;
    const char* szPath;
    int nWidth; // in characters: every character is one unit wide
    const char* szExpected;
};

void PrintTo(const ElideCase& c, std::ostream* os) { *os << c.szName; }

class ElidePathTest : public ::testing::TestWithParam<ElideCase> {};

TEST_P(ElidePathTest, DropsWholeFoldersInTheMiddle)
{
    const auto chars = [](const QString& s) { return static_cast<int>(s.size()); };
    const QString got = ElidePath(QString::fromUtf8(GetParam().szPath), GetParam().nWidth, chars);
    EXPECT_EQ(got.toStdString(), GetParam().szExpected);
    EXPECT_LE(got.size(), GetParam().nWidth);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ElidePathTest,
    ::testing::Values(
        ElideCase{"Fits", "/home/u/speech/a.wav", 20, "/home/u/speech/a.wav"},
        ElideCase{"OneFolderOut", "/home/user/work/speech/a.wav", 20, "/home/…/speech/a.wav"},
        ElideCase{"MoreFoldersOut", "/home/user/work/speech/a.wav", 14, "/home/…/a.wav"},
        ElideCase{"OnlyTheName", "/home/user/work/speech/a.wav", 8, "…/a.wav"},
        ElideCase{"TheNameItselfCut", "/home/user/a_very_long_name.wav", 11, "a_ver…e.wav"},
        ElideCase{"Relative", "data/sounds/deep/b.wav", 15, "data/…/b.wav"},
        ElideCase{"Cyrillic", "/дом/пользователь/речь/звук.wav", 24, "/дом/…/речь/звук.wav"},
        ElideCase{"NoSlash", "Имя файла не задано", 10, "Имя ф…дано"}),
    [](const auto& info) { return std::string(info.param.szName); });

TEST(ElidePath, NeverSplitsASurrogatePair)
{
    const auto chars = [](const QString& s) { return static_cast<int>(s.size()); };
    // Each musical symbol is one character in two UTF-16 units.
    const QString name = QString::fromUtf8("𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞");
    for (int width = 1; width < name.size(); ++width) {
        const QString got = ElidePath(name, width, chars);
        for (qsizetype i = 0; i < got.size(); ++i) {
            if (got.at(i).isHighSurrogate()) {
                ASSERT_TRUE(i + 1 < got.size() && got.at(i + 1).isLowSurrogate()) << width;
            }
            if (got.at(i).isLowSurrogate()) {
                ASSERT_TRUE(i > 0 && got.at(i - 1).isHighSurrogate()) << width;
            }
        }
    }
}

// ---- the overview ------------------------------------------------------------------------------

struct ColumnCase {
    const char* szName;
    int64_t nFrames;
    int nWidth;
    int64_t nPos, nLength;
    int nFirst, nLast; // columns of the window
};

void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.szName; }

class OverviewColumnsTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(OverviewColumnsTest, TheWindowCoversTheColumnsOfItsFrames)
{
    const ColumnCase& c = GetParam();
    const ColumnSpan span = OverviewWindowColumns(c.nPos, c.nLength, c.nFrames, c.nWidth);
    EXPECT_EQ(span.first, c.nFirst);
    EXPECT_EQ(span.last, c.nLast);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, OverviewColumnsTest,
    ::testing::Values(
        // 1000 frames on 100 columns: 10 frames a column.
        ColumnCase{"Start", 1000, 100, 0, 64, 0, 7},
        ColumnCase{"Inside", 1000, 100, 205, 10, 20, 22},
        ColumnCase{"NarrowerThanAColumn", 1000, 100, 503, 2, 50, 51},
        ColumnCase{"PastTheEnd", 1000, 100, 990, 64, 99, 100},
        ColumnCase{"AtTheEnd", 1000, 100, 1000, 64, 100, 100},
        ColumnCase{"LongerThanTheFile", 1000, 100, 0, 65536, 0, 100},
        // Fewer frames than columns: a frame spans several columns.
        ColumnCase{"ShortFile", 10, 100, 3, 2, 30, 50},
        // Ten minutes at 48 kHz on 300 columns.
        ColumnCase{"TenMinutes", 28800000, 300, 14400000, 65536, 150, 151}),
    [](const auto& info) { return std::string(info.param.szName); });

TEST(OverviewColumns, AClickGivesTheFrameOfItsColumnBack)
{
    for (int64_t frames : {7, 1000, 28800000}) {
        for (int x = 0; x < 300; x += 7) {
            EXPECT_EQ(OverviewFrameAt(x, 1, frames, 300), (int64_t{x} * frames + 150) / 300)
                << frames << " " << x;
            // A click in the middle of a column gives a frame of that column.
            const int64_t middle = OverviewFrameAt(2 * x + 1, 2, frames, 300);
            if (frames > 300) {
                EXPECT_EQ(OverviewColumnOf(middle, frames, 300), x) << frames << " " << x;
            }
        }
        EXPECT_EQ(OverviewFrameAt(-5, 1, frames, 300), 0);
        EXPECT_EQ(OverviewFrameAt(301, 1, frames, 300), frames);
    }
}

struct TickCase {
    const char* szName;
    double seconds;
    int nWidth;
    double expected;
};

void PrintTo(const TickCase& c, std::ostream* os) { *os << c.szName; }

class OverviewTickTest : public ::testing::TestWithParam<TickCase> {};

TEST_P(OverviewTickTest, SmallestRoundStepThatKeepsTicksApart)
{
    const TickCase& c = GetParam();
    EXPECT_DOUBLE_EQ(OverviewTickSeconds(c.seconds, c.nWidth, 40), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Durations, OverviewTickTest,
    ::testing::Values(TickCase{"TenMinutes", 600.0, 300, 100.0},  // 80 s would be 40 px
                      TickCase{"OneMinute", 60.0, 300, 10.0},     // 8 s is 40 px: 10
                      TickCase{"ExactlyApart", 10.0, 400, 1.0},   // 1 s is 40 px
                      TickCase{"TwoSeconds", 2.0, 300, 0.5},
                      TickCase{"ShortSound", 0.05, 300, 0.01},
                      TickCase{"VeryShort", 0.001, 300, 0.001},   // 1 ms is the finest tick
                      TickCase{"NoDuration", 0.0, 300, 0.0}, TickCase{"NoWidth", 10.0, 0, 0.0}),
    [](const auto& info) { return std::string(info.param.szName); });

// ---- recent files -------------------------------------------------------------------------------

TEST(RecentFiles, TheNewestComesFirstOnceAndTheListStaysShort)
{
    EXPECT_EQ(WithRecentFile({}, "/a.wav", 3), QStringList({"/a.wav"}));
    EXPECT_EQ(WithRecentFile({"/a.wav", "/b.wav"}, "/c.wav", 3),
              QStringList({"/c.wav", "/a.wav", "/b.wav"}));
    EXPECT_EQ(WithRecentFile({"/a.wav", "/b.wav", "/c.wav"}, "/b.wav", 3),
              QStringList({"/b.wav", "/a.wav", "/c.wav"}));
    EXPECT_EQ(WithRecentFile({"/a.wav", "/b.wav", "/c.wav"}, "/d.wav", 3),
              QStringList({"/d.wav", "/a.wav", "/b.wav"}));
}

// ---- the installed translations ----------------------------------------------------------------

TEST(Translations, QtsOwnRussianAndTheProgramsEnglishBothLoad)
{
    ASSERT_TRUE(InstallTranslations(*QCoreApplication::instance(), UiLanguage::Russian));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open").toStdString(), "&Открыть");
    EXPECT_EQ(CurrentLanguage(), UiLanguage::Russian);
    ASSERT_TRUE(InstallTranslations(*QCoreApplication::instance(), UiLanguage::English));
    EXPECT_EQ(QCoreApplication::translate("CTrevaskDlg", "Воспроизвести").toStdString(), "Play");
    EXPECT_EQ(TranslateNoticeText(QString::fromUtf8("Сообщение о звуковом файле - /a.wav:\n"
                                                    "Файл не открывается."))
                  .toStdString(),
              "Message about the sound file - /a.wav:\nThe file cannot be opened.");
    EXPECT_EQ(CurrentLanguage(), UiLanguage::English);
}

} // namespace
