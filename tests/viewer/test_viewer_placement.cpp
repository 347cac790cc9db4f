// Where a viewer opens: beside the dialog where the screen has room, cascaded from the other
// viewers, never covering a whole screen, its title bar always on a screen; and where a remembered
// place goes when the screens have changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "viewer/viewer_placement.h"

using namespace placement;

namespace {

// A frame with a title bar 24 pixels high and 1-pixel borders.
const QMargins kFrame(1, 24, 1, 1);
const QRect kDesk1600(0, 0, 1600, 1000);
// The dialog centred on a 1600 x 1000 screen.
const QRect kDialog1600(432, 133, 716, 613);
const QRect kDesk1024(0, 0, 1024, 600);
// The dialog fitted to the height of a 1024 x 600 screen.
const QRect kDialog1024(150, 0, 724, 600);
// A 1024 x 600 screen at scale factor 2: 512 x 300 logical pixels, the dialog taking all of it.
const QRect kDeskScale2(0, 0, 512, 300);
const QRect kSecond(1600, 0, 1280, 1024);

struct PlaceCase {
    const char* name;
    std::vector<QRect> screens;
    QRect desk;
    QRect owner;
    int index;
    QRect remembered;
    QRect expected; // client rectangle
};

PlaceRequest RequestOf(const PlaceCase& c)
{
    PlaceRequest q;
    q.screens = c.screens;
    q.desk = c.desk;
    q.owner = c.owner;
    q.frame = kFrame;
    q.wanted = QSize(1000, 600);
    q.index = c.index;
    q.remembered = c.remembered;
    return q;
}

// The rules every place keeps: its frame inside one screen (so the title bar can be reached) and
// at most kMaxSharePercent of that screen in each direction.
void ExpectOnAScreen(const QRect& client, const std::vector<QRect>& screens)
{
    const QRect frame = client.marginsAdded(kFrame);
    const auto screen = std::find_if(screens.begin(), screens.end(), [&](const QRect& s) { return s.contains(frame); });
    ASSERT_NE(screen, screens.end()) << "frame off every screen";
    EXPECT_LE(frame.width(), screen->width() * kMaxSharePercent / 100);
    EXPECT_LE(frame.height(), screen->height() * kMaxSharePercent / 100);
}

// A 1000 x 600 viewer of owner on the one 1600 x 1000 screen.
PlaceRequest RequestOn1600(const QRect& owner)
{
    PlaceRequest q;
    q.screens = {kDesk1600};
    q.desk = kDesk1600;
    q.owner = owner;
    q.frame = kFrame;
    q.wanted = QSize(1000, 600);
    return q;
}

class PlaceViewerTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceViewerTest, ChoosesTheExpectedRectangle)
{
    const PlaceCase& c = GetParam();
    const QRect r = PlaceViewer(RequestOf(c));
    EXPECT_EQ(r, c.expected) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    ExpectOnAScreen(r, c.screens);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlaceViewerTest,
    ::testing::Values(
        // 1600 x 1000: the room right of the dialog is the widest; the viewer stands against the
        // dialog's right edge, centred on it vertically, as wide as the room.
        PlaceCase{"Wide_First", {kDesk1600}, kDesk1600, kDialog1600, 0, QRect(), QRect(1149, 151, 450, 600)},
        // The second viewer 32 pixels further right and down, shrunk to stay in that room.
        PlaceCase{"Wide_Second", {kDesk1600}, kDesk1600, kDialog1600, 1, QRect(), QRect(1181, 183, 418, 600)},
        PlaceCase{"Wide_Third", {kDesk1600}, kDesk1600, kDialog1600, 2, QRect(), QRect(1213, 215, 386, 600)},
        // A narrower room: the second one would be too narrow there, so it keeps the whole width
        // and moves down only.
        PlaceCase{"Narrow_Second", {kDesk1600}, kDesk1600, QRect(300, 100, 952, 700), 1, QRect(),
                  QRect(1253, 193, 346, 600)},
        // The dialog as wide as this program's at 1600 x 1000: the strip below it is too low for a
        // plot, and no side has room; where it covers the least of the dialog.
        PlaceCase{"Wide_StripBelowTooLow", {kDesk1600}, kDesk1600, QRect(260, 135, 1060, 632), 0, QRect(),
                  QRect(289, 399, 1000, 600)},
        // Room below the dialog on a tall screen.
        PlaceCase{"RoomBelow", {QRect(0, 0, 1280, 1440)}, QRect(0, 0, 1280, 1440), QRect(282, 50, 716, 613), 0,
                  QRect(), QRect(139, 687, 1000, 600)},
        // 1024 x 600: no room beside; 85 % of the screen where it covers the least of the dialog.
        PlaceCase{"Small_First", {kDesk1024}, kDesk1024, kDialog1024, 0, QRect(), QRect(155, 68, 868, 485)},
        PlaceCase{"Small_Second", {kDesk1024}, kDesk1024, kDialog1024, 1, QRect(), QRect(187, 100, 836, 485)},
        // Scale 2: the same in logical pixels.
        PlaceCase{"Scale2_First", {kDeskScale2}, kDeskScale2, kDeskScale2, 0, QRect(), QRect(78, 46, 433, 230)},
        PlaceCase{"Scale2_Second", {kDeskScale2}, kDeskScale2, kDeskScale2, 1, QRect(), QRect(110, 78, 401, 221)},
        // No dialog shown: centred on the screen.
        PlaceCase{"NoOwner", {kDesk1600}, kDesk1600, QRect(), 0, QRect(), QRect(300, 211, 1000, 600)},
        // Remembered on the second screen: kept as it was.
        PlaceCase{"TwoScreens_RememberedOnSecond", {kDesk1600, kSecond}, kDesk1600, kDialog1600, 0,
                  QRect(1700, 100, 1000, 600), QRect(1700, 100, 1000, 600)},
        // Remembered across both screens, mostly on the second: moved wholly onto it.
        PlaceCase{"TwoScreens_RememberedAcross", {kDesk1600, kSecond}, kDesk1600, kDialog1600, 0,
                  QRect(1400, 100, 1000, 600), QRect(1601, 100, 1000, 600)},
        // Remembered where no screen is any more (a screen taken away): onto the dialog's screen.
        PlaceCase{"RememberedOffScreen", {kDesk1600}, kDesk1600, kDialog1600, 0, QRect(20000, 20000, 300, 200),
                  QRect(1299, 799, 300, 200)},
        // Remembered with its title bar above the screen: moved down just enough.
        PlaceCase{"RememberedTitleAbove", {kDesk1600}, kDesk1600, kDialog1600, 0, QRect(100, -10, 800, 500),
                  QRect(100, 24, 800, 500)},
        // Remembered as large as the screen: shrunk to 85 % of it.
        PlaceCase{"RememberedWholeScreen", {kDesk1600}, kDesk1600, kDialog1600, 0, QRect(0, 0, 1600, 1000),
                  QRect(1, 24, 1358, 825)},
        // A remembered place on a screen at scale 2 that was made at scale 1: shrunk and moved in.
        PlaceCase{"Scale2_RememberedLarge", {kDeskScale2}, kDeskScale2, kDeskScale2, 0,
                  QRect(300, 200, 1000, 600), QRect(78, 69, 433, 230)}),
    [](const auto& info) { return std::string(info.param.name); });

// Beside the dialog wherever a side has room: no viewer covers any of it, and each viewer's title
// bar shows beside the others'.
TEST(PlaceViewer, ViewersBesideTheDialogCoverNoneOfItAndHaveTheirOwnCorners)
{
    struct Screen {
        QRect desk;
        QRect dialog;
    };
    for (const Screen& s : {Screen{kDesk1600, kDialog1600}, Screen{QRect(0, 0, 1920, 1080), QRect(602, 233, 716, 613)},
                            Screen{QRect(0, 0, 2560, 1440), QRect(922, 413, 716, 613)},
                            Screen{kSecond, QRect(1700, 200, 716, 613)}}) {
        std::vector<QRect> placed;
        for (int i = 0; i < 3; ++i) {
            PlaceRequest q;
            q.screens = {kDesk1600, kSecond, QRect(0, 0, 1920, 1080), QRect(0, 0, 2560, 1440)};
            q.desk = s.desk;
            q.owner = s.dialog;
            q.frame = kFrame;
            q.wanted = QSize(1000, 600);
            q.index = i;
            const QRect r = PlaceViewer(q);
            const QRect frame = r.marginsAdded(kFrame);
            EXPECT_FALSE(frame.intersects(s.dialog)) << s.desk.width() << " viewer " << i;
            EXPECT_TRUE(s.desk.contains(frame)) << s.desk.width() << " viewer " << i;
            for (const QRect& p : placed)
                EXPECT_NE(r.topLeft(), p.topLeft()) << s.desk.width() << " viewer " << i;
            placed.push_back(r);
        }
    }
}

// Where no side has room, a dialog that lets its bottom strip be covered gets the viewers below
// it, over that strip only, at full width; where even the strip does not make room enough, the
// place covering the least of the dialog stays.
TEST(PlaceViewer, NoRoomBesideGoesBelowOverTheStripTheOwnerLetsCover)
{
    const QRect dialog(260, 135, 1060, 632); // frame bottom 766: 233 rows below it
    struct StripCase {
        const char* name;
        int coverable;
        int index;
        QRect expected;
    };
    for (const StripCase& c : {
             // 233 + 150 = 383 rows: a 1002 x 383 frame from row 617.
             StripCase{"Strip150_First", 150, 0, QRect(289, 641, 1000, 358)},
             // The cascade stays in that room, 32 further right and down and shorter.
             StripCase{"Strip150_Second", 150, 1, QRect(321, 673, 1000, 326)},
             // 233 + 60 rows are too low for a plot: the least-covering place.
             StripCase{"Strip60", 60, 0, QRect(289, 399, 1000, 600)},
             // A strip larger than the dialog is limited to it: the viewer never goes above its top.
             StripCase{"StripWholeDialog", 5000, 0, QRect(289, 160, 1000, 600)},
         }) {
        PlaceRequest q = RequestOn1600(dialog);
        q.index = c.index;
        q.coverableBottom = c.coverable;
        const QRect r = PlaceViewer(q);
        EXPECT_EQ(r, c.expected) << c.name << ": " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        ExpectOnAScreen(r, q.screens);
        const QRect frame = r.marginsAdded(kFrame);
        if (c.coverable == 150) {
            EXPECT_GE(frame.top(), dialog.bottom() + 1 - c.coverable) << c.name << ": covers more than the strip";
        }
    }
    // Where a side has room, the strip is not used: the dialog stays whole in sight.
    PlaceRequest q = RequestOn1600(kDialog1600);
    q.coverableBottom = 150;
    EXPECT_FALSE(PlaceViewer(q).marginsAdded(kFrame).intersects(kDialog1600));
}

// A window that cannot be made smaller than its least size (its controls' minimum) is not put into
// a room narrower than that, where the window system would widen it past the screen's edge; and its
// cascade keeps that size.
TEST(PlaceViewer, ALeastSizeChoosesOnlyRoomsThatHoldIt)
{
    struct LeastCase {
        const char* name;
        QSize least;
        int index;
        QRect expected;
    };
    for (const LeastCase& c : {
             // Wider than the rooms right and left of the dialog (451, 432) and higher than the strip
             // below it (253): where it covers the least of the dialog, below, at its wanted size.
             LeastCase{"TooWideForTheSides", QSize(600, 300), 0, QRect(289, 399, 1000, 600)},
             // Narrower than the room at the right: there, as without a least size.
             LeastCase{"FitsAtTheRight", QSize(400, 200), 0, QRect(1149, 151, 450, 600)},
             LeastCase{"FitsAtTheRight_Second", QSize(400, 200), 1, QRect(1181, 183, 418, 600)},
             // The third would be 386 wide there: moved down only, keeping the width it can take.
             LeastCase{"FitsAtTheRight_Third", QSize(400, 200), 2, QRect(1149, 215, 450, 600)},
         }) {
        PlaceRequest q = RequestOn1600(kDialog1600);
        q.least = c.least;
        q.index = c.index;
        const QRect r = PlaceViewer(q);
        EXPECT_EQ(r, c.expected) << c.name << ": " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        EXPECT_GE(r.width(), c.least.width()) << c.name;
        EXPECT_GE(r.height(), c.least.height()) << c.name;
        ExpectOnAScreen(r, q.screens);
    }
}

// ---- the owner's windows together ---------------------------------------------------------------

// The free parts of an area around obstacles: every point of the area outside them lies in one, none
// overlaps an obstacle, and none lies inside another.
TEST(FreeRectangles, CoverWhatIsLeftAndOnlyThat)
{
    const QRect area(0, 0, 100, 80);
    const std::vector<QRect> obstacles = {QRect(20, 10, 30, 20), QRect(40, 25, 50, 40), QRect(-10, 70, 30, 30)};
    const std::vector<QRect> free = FreeRectangles(area, obstacles);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QPoint p(x, y);
            const bool bBlocked = std::any_of(obstacles.begin(), obstacles.end(), [&](const QRect& o) { return o.contains(p); });
            const bool bFree = std::any_of(free.begin(), free.end(), [&](const QRect& f) { return f.contains(p); });
            ASSERT_EQ(bFree, !bBlocked) << x << "," << y;
        }
    for (size_t i = 0; i < free.size(); ++i)
        for (size_t j = 0; j < free.size(); ++j)
            EXPECT_TRUE(i == j || !free[j].contains(free[i])) << i << " inside " << j;
    EXPECT_EQ(FreeRectangles(area, {}), std::vector<QRect>{area});
}

// The screens people have, each with the dialog where it opens (frames, device-independent pixels)
// and the strip of it the windows may cover, and sets of windows opened one after the other: the
// two files' viewers, the result's, time-frequency windows. Every window keeps on its screen; the
// first nReadable of each set get their readable size, the first nClear cover no earlier window's
// title bar and readout, the first nBeside none of the dialog. Where the screen cannot hold a
// window readable beside the others, it cascades over the dialog's strip and the others' plots
// (1366 x 768: the third; at scale 2 nothing holds two windows of 320 rows and a readout).
struct ScreenCase {
    const char* name;
    QRect desk;
    QRect dialog;
    int nReadable;
    int nClear;
    int nBeside;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class WindowSetTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(WindowSetTest, ReadableWhereTheScreenHoldsItAndNoReadoutCovered)
{
    const ScreenCase& c = GetParam();
    constexpr int kStrip = 150; // the synthesised file's box at the bottom of the dialog
    struct Kind {
        const char* name;
        QSize readable;
    };
    const Kind kViewer{"viewer", kReadableViewer};
    const Kind kSpectrogram{"time-frequency window", kReadableSpectrogram};
    for (const std::vector<Kind>& set : {std::vector<Kind>{kViewer, kViewer},
                                         std::vector<Kind>{kViewer, kViewer, kSpectrogram},
                                         std::vector<Kind>{kViewer, kViewer, kViewer, kSpectrogram},
                                         std::vector<Kind>{kSpectrogram, kSpectrogram, kViewer}}) {
        std::vector<QRect> frames;
        for (size_t i = 0; i < set.size(); ++i) {
            PlaceRequest q;
            q.screens = {c.desk};
            q.desk = c.desk;
            q.owner = c.dialog;
            q.frame = kFrame;
            q.wanted = QSize(1000, 600);
            q.least = set[i].readable;
            q.controlsLeast = QSize(300, 200); // what the controls of either kind allow
            q.index = static_cast<int>(i);
            q.coverableBottom = kStrip;
            q.bAmongOthers = true;
            q.others = frames;
            const QRect client = PlaceViewer(q);
            const QRect frame = client.marginsAdded(kFrame);
            const int n = static_cast<int>(i);
            const std::string what = std::string(set[i].name) + " " + std::to_string(i + 1) + " of " +
                                     std::to_string(set.size());
            EXPECT_TRUE(c.desk.contains(frame)) << what;
            EXPECT_GE(client.width(), std::min(kMinRoom.width(), c.desk.width()) - kFrame.left() - kFrame.right()) << what;
            if (n < c.nReadable) {
                EXPECT_GE(client.width(), set[i].readable.width()) << what;
                EXPECT_GE(client.height(), set[i].readable.height()) << what;
            }
            if (n < c.nClear) {
                for (size_t k = 0; k < frames.size(); ++k) {
                    const QRect band(frames[k].left(), frames[k].top(), frames[k].width(), kReadoutBand);
                    EXPECT_FALSE(frame.intersects(band)) << what << " covers the readout of window " << k + 1;
                }
            }
            if (n < c.nBeside) {
                EXPECT_FALSE(frame.intersects(c.dialog)) << what << " covers the dialog";
            }
            frames.push_back(frame);
        }
    }
}

// Viewers first, where the room below the dialog and its strip holds them: side by side over the
// strip, the rest of the dialog in sight.
TEST(WindowSet, ViewersShareTheStripSideBySide)
{
    const QRect desk(0, 0, 1920, 1052);
    const QRect dialog(430, 210, 1060, 632);
    const QRect inUse = dialog.adjusted(0, 0, 0, -150);
    std::vector<QRect> frames;
    for (int i = 0; i < 2; ++i) {
        PlaceRequest q;
        q.screens = {desk};
        q.desk = desk;
        q.owner = dialog;
        q.frame = kFrame;
        q.wanted = QSize(1000, 600);
        q.least = kReadableViewer;
        q.coverableBottom = 150;
        q.bAmongOthers = true;
        q.others = frames;
        const QRect frame = PlaceViewer(q).marginsAdded(kFrame);
        EXPECT_FALSE(frame.intersects(inUse)) << "viewer " << i + 1;
        for (const QRect& f : frames)
            EXPECT_FALSE(frame.intersects(f)) << "viewer " << i + 1;
        frames.push_back(frame);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowSetTest,
    ::testing::Values(
        // The dialog's frame is 1060 x 632 at scale 1, centred, less a 28-row panel.
        ScreenCase{"S1366x768", QRect(0, 0, 1366, 740), QRect(153, 54, 1060, 632), 2, 99, 0},
        ScreenCase{"S1600x900", QRect(0, 0, 1600, 872), QRect(270, 120, 1060, 632), 99, 99, 0},
        ScreenCase{"S1600x1000", QRect(0, 0, 1600, 972), QRect(270, 170, 1060, 632), 99, 99, 0},
        ScreenCase{"S1920x1080", QRect(0, 0, 1920, 1052), QRect(430, 210, 1060, 632), 99, 99, 0},
        ScreenCase{"S2560x1440", QRect(0, 0, 2560, 1412), QRect(750, 390, 1060, 632), 99, 99, 2},
        // Scale 2 on 1600 x 1000 and on 1920 x 1080: the dialog as large as the screen.
        ScreenCase{"Scale2_1600x1000", QRect(0, 0, 800, 486), QRect(0, 0, 800, 486), 1, 1, 0},
        ScreenCase{"Scale2_1920x1080", QRect(0, 0, 960, 526), QRect(0, 0, 960, 526), 1, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
