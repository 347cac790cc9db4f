// Where a viewer opens: beside the dialog where the screen allows, inside the screen, never on
// another viewer's corner; and which remembered places may be used again.
#include <gtest/gtest.h>

#include <string>

#include "viewer/viewer_placement.h"

using namespace placement;

namespace {

struct PlaceCase {
    const char* name;
    QRect desk;
    QRect owner;
    QSize wanted;
    std::vector<QRect> others;
    QRect expected;
};

class PlaceViewerTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceViewerTest, ChoosesTheExpectedRectangle)
{
    const PlaceCase& c = GetParam();
    const QRect r = PlaceViewer(c.desk, c.owner, c.wanted, c.others);
    EXPECT_EQ(r, c.expected);
    EXPECT_TRUE(c.desk.contains(r));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlaceViewerTest,
    ::testing::Values(
        // Room below the dialog: the viewer goes there, centred under it, covering nothing.
        PlaceCase{"RoomBelow", QRect(0, 0, 1920, 1200), QRect(600, 20, 700, 500), QSize(1000, 600), {},
                  QRect(449, 520, 1000, 600)},
        // No room anywhere: the place below, pushed up into the screen, covers the least.
        PlaceCase{"LeastCover", QRect(0, 0, 1600, 1000), QRect(432, 133, 716, 613), QSize(1000, 600), {},
                  QRect(289, 400, 1000, 600)},
        // Room only on the right.
        PlaceCase{"RoomRight", QRect(0, 0, 2560, 800), QRect(100, 100, 700, 600), QSize(1000, 600), {},
                  QRect(800, 99, 1000, 600)},
        // Larger than the screen: shrunk to it.
        PlaceCase{"Shrunk", QRect(0, 0, 800, 500), QRect(100, 100, 300, 200), QSize(1000, 600), {},
                  QRect(0, 0, 800, 500)},
        // A second screen's coordinates.
        PlaceCase{"OffsetDesk", QRect(1920, 0, 1280, 1024), QRect(), QSize(1000, 600), {},
                  QRect(2060, 212, 1000, 600)},
        // The place of the first viewer is taken: cascaded.
        PlaceCase{"Cascade", QRect(0, 0, 1920, 1200), QRect(600, 20, 700, 500), QSize(1000, 600),
                  {QRect(449, 520, 1000, 600)}, QRect(481, 552, 1000, 600)},
        // Two taken places in a row.
        PlaceCase{"CascadeTwice", QRect(0, 0, 1920, 1200), QRect(600, 20, 700, 500), QSize(1000, 600),
                  {QRect(449, 520, 1000, 600), QRect(481, 552, 1000, 600)}, QRect(513, 584, 1000, 600)},
        // Where the screen ends the cascade goes back up and left instead.
        PlaceCase{"CascadeBack", QRect(0, 0, 1010, 610), QRect(), QSize(1000, 600), {QRect(5, 5, 1000, 600)},
                  QRect(0, 0, 1000, 600)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlaceViewer, ThreeViewersNeverShareACorner)
{
    const QRect desk(0, 0, 1024, 768);
    const QRect owner(250, 100, 540, 520);
    std::vector<QRect> placed;
    for (int i = 0; i < 3; ++i) {
        const QRect r = PlaceViewer(desk, owner, QSize(1000, 600), placed);
        for (const QRect& p : placed)
            EXPECT_NE(r.topLeft(), p.topLeft()) << i;
        EXPECT_TRUE(desk.contains(r));
        placed.push_back(r);
    }
}

TEST(FitsOnAScreen, OnlyWhollyInsideOneScreen)
{
    const std::vector<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    EXPECT_TRUE(FitsOnAScreen(QRect(100, 100, 1000, 600), screens));
    EXPECT_TRUE(FitsOnAScreen(QRect(2000, 100, 1000, 600), screens));
    EXPECT_FALSE(FitsOnAScreen(QRect(1500, 100, 1000, 600), screens)); // across both
    EXPECT_FALSE(FitsOnAScreen(QRect(3000, 100, 1000, 600), screens)); // off the right
    EXPECT_FALSE(FitsOnAScreen(QRect(100, 700, 1000, 600), screens));  // below the first
    EXPECT_FALSE(FitsOnAScreen(QRect(), screens));
}

} // namespace
