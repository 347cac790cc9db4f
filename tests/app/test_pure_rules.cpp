// Pure rules of the dialog on today's desktop, case by case: which text in the number field is
// incomplete rather than wrong, how a long path is shortened, where frames and windows lie in the
// overview and how far apart its ticks are, the list of recent files, and the translations the
// dialog installs.
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QRect>
#include <QStringList>
#include <QString>
#include <QTranslator>
#include <gtest/gtest.h>

#include "app/app_resources.h"
#include "app/float_text.h"
#include "app/language.h"
#include "app/last_session.h"
#include "app/notice_text.h"
#include "app/overview_data.h"
#include "app/path_label.h"
#include "app/recent_files.h"
#include "app/tab_order.h"
#include "viewer/spectrum_plots.h"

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

// The marker of a window narrower than a few columns is painted that many columns wide, so that
// it shows at position 0 of a ten-minute file (where its one column is the overview's edge) and
// at its end; wider spans and a span beyond the end are painted as they are.
TEST(OverviewColumns, TheMarkerIsAtLeastThreeColumnsWide)
{
    struct Case {
        ColumnSpan span;
        int width;
        ColumnSpan expected;
    };
    for (const Case& c : {Case{{0, 1}, 300, {0, 3}}, Case{{150, 151}, 300, {150, 153}}, Case{{299, 300}, 300, {297, 300}},
                          Case{{298, 300}, 300, {297, 300}}, Case{{20, 22}, 100, {20, 23}}, Case{{0, 7}, 100, {0, 7}},
                          Case{{100, 100}, 100, {100, 100}}, Case{{0, 2}, 2, {0, 2}}}) {
        const ColumnSpan got = OverviewMarkerColumns(c.span, c.width);
        EXPECT_EQ(got.first, c.expected.first) << c.span.first << " " << c.span.last;
        EXPECT_EQ(got.last, c.expected.last) << c.span.first << " " << c.span.last;
    }
    // Position 0 of ten minutes at 48 kHz on 300 columns, N = 64.
    const ColumnSpan start = OverviewMarkerColumns(OverviewWindowColumns(0, 64, 28800000, 300), 300);
    EXPECT_EQ(start.first, 0);
    EXPECT_EQ(start.last, kLeastMarkerColumns);
}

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

// ---- the order of the Tab key -------------------------------------------------------------------

struct TabCase {
    const char* name;
    std::vector<QRect> groups;
    std::vector<QRect> controls;
    std::vector<int> expected;
};

class LayoutTabOrderTest : public ::testing::TestWithParam<TabCase> {};

// A saved session reads back exactly (the factor to the bit); a session the dialog could not take is
// none.
TEST(LastSession, ReadsBackExactlyAndRefusesWhatTheDialogCannotTake)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const DialogSession saved{QStringLiteral("/a/one.wav"), QStringLiteral("/b/two.wav"), 100, 37, 1024, 2, 0,
                              0.1f, true};
    {
        QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
        EXPECT_FALSE(LoadSession(settings)) << "nothing saved yet";
        SaveSession(settings, saved);
    }
    QSettings again(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    EXPECT_EQ(LoadSession(again), saved);

    auto with = [&](auto change) {
        DialogSession s = saved;
        change(s);
        SaveSession(again, s);
        return LoadSession(again);
    };
    EXPECT_EQ(with([](DialogSession& s) { s.path1.clear(); }), std::optional<DialogSession>([&] {
                  DialogSession s = saved;
                  s.path1.clear();
                  return s;
              }())) << "one file is a session";
    EXPECT_FALSE(with([](DialogSession& s) { s.path1.clear(), s.path2.clear(); })) << "no file";
    EXPECT_FALSE(with([](DialogSession& s) { s.nSize = 1000; })) << "an N the dialog does not offer";
    EXPECT_FALSE(with([](DialogSession& s) { s.nAmplSource = 3; }));
    EXPECT_FALSE(with([](DialogSession& s) { s.nPhaseSource = -1; }));
    EXPECT_FALSE(with([](DialogSession& s) { s.nPos2 = -5; }));
    EXPECT_FALSE(with([](DialogSession& s) { s.fPhaseFactor = std::numeric_limits<float>::infinity(); }));
    again.setValue(QStringLiteral("session/position1"), QStringLiteral("many"));
    EXPECT_FALSE(LoadSession(again)) << "a position that is no number";
}


TEST_P(LayoutTabOrderTest, GroupByGroupRowByRowLeftToRight)
{
    EXPECT_EQ(LayoutTabOrder(GetParam().groups, GetParam().controls), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutTabOrderTest,
    ::testing::Values(
        // One row given in any order: from the left.
        TabCase{"OneRow", {QRect(0, 0, 100, 50)}, {QRect(60, 10, 20, 10), QRect(10, 10, 20, 10), QRect(35, 12, 20, 10)}, {1, 2, 0}},
        // A control a little lower but overlapping the row's first stays in its row; one below it
        // starts the next row, even when it lies further left.
        TabCase{"Rows", {QRect(0, 0, 100, 50)},
                {QRect(70, 10, 20, 12), QRect(5, 18, 20, 12), QRect(0, 30, 20, 12), QRect(40, 20, 20, 12)}, {1, 3, 0, 2}},
        // Groups from the top, whatever the order of the controls; controls in no group last.
        TabCase{"Groups", {QRect(0, 60, 100, 50), QRect(0, 0, 100, 50)},
                {QRect(10, 70, 20, 10), QRect(10, 200, 20, 10), QRect(50, 10, 20, 10), QRect(10, 80, 5, 5)}, {2, 0, 3, 1}},
        // Two groups side by side: the left one first.
        TabCase{"SideBySide", {QRect(110, 0, 100, 50), QRect(0, 0, 100, 50)},
                {QRect(120, 10, 20, 10), QRect(10, 10, 20, 10)}, {1, 0}},
        TabCase{"Nothing", {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The phase plot's extremes read in the program's language, the number with its separator (as the
// axis and the readout write theirs), and their ink stays inside the plot, clear of its right edge,
// also in a font as large as scale 2 gives.
TEST(PhaseLabels, FollowTheLanguageAndStayInsideThePlot)
{
    // The program's own English translation, installed here only (the language's installation
    // keeps its translators for the life of the process).
    QTranslator english;
    ASSERT_TRUE(english.load(ProgramTranslationFile(QStringLiteral("en"))));
    auto setLanguage = [&](Language language) {
        SetProgramLanguage(language);
        if (language == Language::English)
            QCoreApplication::installTranslator(&english);
        else
            QCoreApplication::removeTranslator(&english);
    };
    setLanguage(Language::Russian);
    EXPECT_EQ(PhaseExtremeLabel(592.482f).toStdString(), "592,482 радиан");
    EXPECT_EQ(PhaseExtremeLabel(-3.1415927f).toStdString(), "-3,142 радиан");
    setLanguage(Language::English);
    EXPECT_EQ(PhaseExtremeLabel(592.482f).toStdString(), "592.482 radians");

    for (const Language language : {Language::English, Language::Russian}) {
        setLanguage(language);
        const QRect client(0, 0, 300, 160);
        QImage image(client.width() + 40, client.height(), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter dc(&image);
        QFont font = QApplication::font();
        font.setPixelSize(26);
        font.setItalic(true); // slanted glyphs reach furthest beyond their advance
        dc.setFont(font);
        PlotInput in;
        in.fMaxPhase = 592.482f;
        in.fMinPhase = -1234.567f;
        DrawPhasePlot(dc, client, in, nullptr);
        dc.end();
        int nInk = 0, nAtTheEdge = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != QColor::fromRgb(kCurveColour).rgb())
                    continue;
                ++nInk;
                nAtTheEdge += x >= client.right() + 1 - kPhaseLabelGap;
            }
        EXPECT_GT(nInk, 100) << "the labels were drawn";
        EXPECT_EQ(nAtTheEdge, 0) << "label ink at or beyond the plot's right edge";
    }
    setLanguage(Language::Russian);
}

// ---- the installed translations ----------------------------------------------------------------

// Installing a language makes it the program's language too: the dialog's own texts come from Qt's
// translation, the lower layers' notices from the program's catalogue.
TEST(Translations, QtsOwnRussianAndTheProgramsEnglishBothLoad)
{
    const QString notice = QString::fromUtf8("Сообщение о звуковом файле - /a.wav:\nФайл не открывается.");
    ASSERT_TRUE(InstallTranslations(*QCoreApplication::instance(), Language::Russian));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open").toStdString(), "&Открыть");
    EXPECT_EQ(ProgramLanguage(), Language::Russian);
    EXPECT_EQ(TranslateNoticeText(notice), notice);
    ASSERT_TRUE(InstallTranslations(*QCoreApplication::instance(), Language::English));
    EXPECT_EQ(QCoreApplication::translate("CTrevaskDlg", "Воспроизвести").toStdString(), "Play");
    EXPECT_EQ(TranslateNoticeText(notice).toStdString(),
              "Message about the sound file - /a.wav:\nThe file cannot be opened.");
    EXPECT_EQ(ProgramLanguage(), Language::English);
}


} // namespace
