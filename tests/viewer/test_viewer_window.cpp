// The viewer window: its context menu and commands, hiding on close, and the menu position.
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <string>
#include <vector>

#include "support_viewer.h"
#include "viewer/viewer_menu.h"

namespace {

using namespace viewer_menu;

// A viewer whose menu is not tracked: it records what was shown, where, and chooses nChoose.
class ProbeViewer : public CWaveSpectrum {
public:
    using CWaveSpectrum::CWaveSpectrum;

    // One menu item as the probe saw it; separators are recorded in place, so tests can check
    // where they fall, and nId is read from the action's data.
    struct Entry {
        bool bSeparator;
        int nId;
        std::string text;
        bool bCheckable;
        bool bChecked;
    };

    // The id the next menu returns; Choose(0) chooses nothing only as long as no listed item
    // carries id 0.
    int nChoose = 0;
    // Counts ExecContextMenu calls, so a test can tell that one event opened exactly one menu.
    int nMenusShown = 0;
    QPoint lastPos;
    // Replaced on every menu, so it always describes the menu shown last.
    std::vector<Entry> lastMenu;
    // Raised by each paintEvent; the repaint test waits for it to grow past its value before an
    // action.
    int nPaints = 0;

protected:
    // Stands in for the real popup so no test blocks on a menu: it records every action in order,
    // then returns the last non-separator whose data equals nChoose, or nullptr when none does.
    QAction* ExecContextMenu(QMenu& menu, const QPoint& globalPos) override
    {
        ++nMenusShown;
        lastPos = globalPos;
        lastMenu.clear();
        QAction* chosen = nullptr;
        for (QAction* a : menu.actions()) {
            lastMenu.push_back({a->isSeparator(), a->data().toInt(), a->text().toStdString(), a->isCheckable(),
                                a->isChecked()});
            // Separators are skipped so that their data can never match nChoose.
            if (!a->isSeparator() && a->data().toInt() == nChoose)
                chosen = a;
        }
        return chosen;
    }
    void paintEvent(QPaintEvent* e) override
    {
        ++nPaints;
        // The real painting still runs, so a paint counted here is one the viewer actually drew.
        CWaveSpectrum::paintEvent(e);
    }
};

class ViewerWindowTest : public ::testing::Test {
protected:
    // With 65536 points the pixel-mode scroll range is 65536 / 2 = 32768, the maximum the
    // pixel-mode test expects.
    ViewerWindowTest() { fft.nSize = 65536; }

    // Opens the menu with a right click at a screen point and chooses nId (0: nothing).
    void Choose(int nId)
    {
        // Read by ExecContextMenu while the event below is being handled, so it must be set before
        // sending.
        viewer.nChoose = nId;
        // Local (10, 10) and global (300, 400) differ so a test can tell which one reaches the
        // menu; the menu test expects the global one.
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(300, 400));
        QCoreApplication::sendEvent(&viewer, &e);
    }

    // The checked ids of the menu as shown.
    std::vector<int> CheckedIds()
    {
        // Opens the menu without choosing, so the check marks are read without changing any
        // setting.
        Choose(0);
        std::vector<int> ids;
        for (const auto& e : viewer.lastMenu)
            if (e.bChecked)
                ids.push_back(e.nId);
        return ids;
    }

    // Declared before viewer so it is built first and destroyed last; viewer is given its address.
    CXFFT fft;
    // No owner: the viewer is a top-level window of its own.
    ProbeViewer viewer{&fft, nullptr};
};

TEST_F(ViewerWindowTest, IsAHiddenToolWindowWithAnEmptyTitleAndFitModeDefaults)
{
    EXPECT_TRUE(viewer.isWindow());
    EXPECT_EQ(viewer.windowType(), Qt::Tool);
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_EQ(viewer.size(), QSize(1000, 600));
    EXPECT_TRUE(viewer.windowTitle().isEmpty());
    EXPECT_TRUE(viewer.bAmplitudeMode);
    EXPECT_FALSE(viewer.bPixelMode);
    EXPECT_EQ(viewer.nRangeDB, 100);
    ASSERT_NE(viewer.pDrawPoints, nullptr);
    ASSERT_NE(viewer.Wave.Spectrum, nullptr);
    // In fit mode the scroll bar has no range, 0 to 0.
    EXPECT_EQ(viewer.HorizontalScrollBar()->minimum(), 0);
    EXPECT_EQ(viewer.HorizontalScrollBar()->maximum(), 0);
    // The plot area is the window above the scroll bar.
    const QRect client = viewer.ClientRect();
    EXPECT_EQ(client.width(), 1000);
    EXPECT_EQ(client.height(), 600 - viewer.HorizontalScrollBar()->height());
    EXPECT_GT(viewer.HorizontalScrollBar()->height(), 0);
}

TEST(ViewerOwner, OwnerKeepsItAboveAndDestroysIt)
{
    CXFFT fft;
    // Made with new so that deleting it shows whether the viewer, its child, goes with it.
    auto* owner = new QWidget;
    owner->setGeometry(300, 200, 200, 150);
    owner->show();
    QPointer<CWaveSpectrum> viewer = new CWaveSpectrum(&fft, owner);
    EXPECT_EQ(viewer->size(), QSize(1000, 600));
    // Small enough that centring on the owner needs no shifting onto the screen.
    viewer->resize(300, 200); // fits the screen around the owner
    viewer->CenterOnOwner();
    EXPECT_TRUE(viewer->isWindow());
    EXPECT_EQ(viewer->parentWidget(), owner);
    EXPECT_FALSE(viewer->isVisible());
    // Centred on the owner.
    const QPoint d = viewer->geometry().center() - owner->frameGeometry().center();
    EXPECT_LE(std::abs(d.x()), 1);
    EXPECT_LE(std::abs(d.y()), 1);
    delete owner;
    // QPointer turns null once the owner's deletion has destroyed the viewer.
    EXPECT_TRUE(viewer.isNull());
}

TEST(ViewerOwner, StaysOnTheScreenWhenTheOwnerIsNearItsCorner)
{
    CXFFT fft;
    QWidget owner;
    owner.setGeometry(0, 0, 200, 100);
    owner.show();
    CWaveSpectrum viewer(&fft, &owner);
    const QRect desk = owner.screen()->availableGeometry();
    // Half the screen centred on an owner at the corner would reach past the top and left edges;
    // the viewer must be kept inside.
    viewer.resize(desk.width() / 2, desk.height() / 2);
    viewer.CenterOnOwner();
    EXPECT_TRUE(desk.contains(viewer.geometry())) << viewer.x() << "," << viewer.y();
}

TEST_F(ViewerWindowTest, MenuBeginsWithTheTenItemsInOrder)
{
    Choose(0);
    // Pairs with id 0 stand for separators. The range ids run on from 32772 in steps of 10 dB, so
    // 32776 is 60 + 10 × 4 = 100 dB.
    const std::vector<std::pair<int, std::string>> expected = {
        {kShowAmplitude, "Показывать амплитудный спектр"},
        {kShowPhase, "Показывать фазовый спектр"},
        {0, ""},
        {kPixelMode, "Показывать спектр попиксельно"},
        {0, ""},
        {32772, "Диапазон 60 дБ"},
        {32773, "Диапазон 70 дБ"},
        {32774, "Диапазон 80 дБ"},
        {32775, "Диапазон 90 дБ"},
        {32776, "Диапазон 100 дБ"},
        {32777, "Диапазон 110 дБ"},
        {32778, "Диапазон 120 дБ"},
    };
    // The exports follow below them (see test_viewer_instrument).
    ASSERT_GT(viewer.lastMenu.size(), expected.size());
    // A separator parts these items from the exports, and no item after it is checkable.
    EXPECT_TRUE(viewer.lastMenu[expected.size()].bSeparator);
    for (size_t i = expected.size() + 1; i < viewer.lastMenu.size(); ++i)
        EXPECT_FALSE(viewer.lastMenu[i].bCheckable) << i;
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& e = viewer.lastMenu[i];
        EXPECT_EQ(e.bSeparator, expected[i].first == 0) << i;
        if (!e.bSeparator) {
            EXPECT_EQ(e.nId, expected[i].first) << i;
            EXPECT_EQ(e.text, expected[i].second) << i;
            EXPECT_TRUE(e.bCheckable) << i;
        }
    }
    // The menu opens at the event's global point, not at its local one.
    EXPECT_EQ(viewer.lastPos, QPoint(300, 400));
}

TEST_F(ViewerWindowTest, DefaultCheckMarksAreAmplitudeAndOneHundredDB)
{
    EXPECT_EQ(CheckedIds(), (std::vector<int>{kShowAmplitude, 32776}));
}

TEST_F(ViewerWindowTest, EachRangeCommandChecksExactlyItsItem)
{
    for (int id = kRange60; id <= kRange120; ++id) {
        Choose(id);
        // Each range id sets 60 + 10 × its distance from kRange60, e.g. kRange60 + 6 gives 120 dB.
        EXPECT_EQ(viewer.nRangeDB, 60 + 10 * (id - kRange60));
        EXPECT_EQ(CheckedIds(), (std::vector<int>{kShowAmplitude, id}));
    }
    // The modes are untouched by range commands.
    EXPECT_TRUE(viewer.bAmplitudeMode);
    EXPECT_FALSE(viewer.bPixelMode);
}

TEST_F(ViewerWindowTest, ModeCommandsCheckExactlyOneModeItem)
{
    Choose(kShowPhase);
    EXPECT_FALSE(viewer.bAmplitudeMode);
    EXPECT_EQ(CheckedIds(), (std::vector<int>{kShowPhase, 32776}));
    // Mode items select rather than toggle, so a second choice of phase leaves phase shown.
    Choose(kShowPhase); // choosing it again keeps it
    EXPECT_FALSE(viewer.bAmplitudeMode);
    Choose(kShowAmplitude);
    EXPECT_TRUE(viewer.bAmplitudeMode);
    EXPECT_EQ(CheckedIds(), (std::vector<int>{kShowAmplitude, 32776}));
    EXPECT_EQ(viewer.nRangeDB, 100);
}

TEST_F(ViewerWindowTest, PixelModeTogglesAndStartsAtTheFirstBin)
{
    QScrollBar* bar = viewer.HorizontalScrollBar();
    Choose(kPixelMode);
    EXPECT_TRUE(viewer.bPixelMode);
    EXPECT_EQ(CheckedIds(), (std::vector<int>{kShowAmplitude, kPixelMode, 32776}));
    // Half of fft.nSize, as set in the fixture.
    EXPECT_EQ(bar->maximum(), 32768);
    viewer.OnHScroll(5, 500);
    EXPECT_EQ(viewer.ScrollPos(), 500);

    // Turning pixel mode off only repaints, so the range and the position of 500 survive.
    Choose(kPixelMode); // off: range and position stay
    EXPECT_FALSE(viewer.bPixelMode);
    EXPECT_EQ(bar->maximum(), 32768);
    EXPECT_EQ(viewer.ScrollPos(), 500);

    fft.nSize = 1024;
    // Turning it on reads N again: 1024 / 2 = 512, and the view restarts at bin 0.
    Choose(kPixelMode); // on again: the range of the new N, back to the first bin
    EXPECT_TRUE(viewer.bPixelMode);
    EXPECT_EQ(bar->maximum(), 512);
    EXPECT_EQ(viewer.ScrollPos(), 0);
}

TEST_F(ViewerWindowTest, CommandsChangeOnlyTheDisplayNotTheSpectrum)
{
    // The spectrum is written by hand so that any command that recomputed or rescaled it would
    // show.
    viewer.Wave.Spectrum[3] = SpectrumBin{42.0f, -1.5f};
    viewer.Wave.fMaxAmplitude = 42.0f;
    for (int id : {kShowPhase, kPixelMode, kRange60, kShowAmplitude, kPixelMode, kRange120})
        viewer.OnCommand(id);
    EXPECT_EQ(viewer.Wave.Spectrum[3].fAmplitude, 42.0f);
    EXPECT_EQ(viewer.Wave.Spectrum[3].fPhase, -1.5f);
    EXPECT_EQ(viewer.Wave.fMaxAmplitude, 42.0f);
}

TEST_F(ViewerWindowTest, UnknownCommandChangesNothing)
{
    // 32781 lies outside the known ids and 0 is no id at all; neither may change a setting or show
    // a check mark.
    viewer.OnCommand(32781);
    viewer.OnCommand(0);
    EXPECT_TRUE(viewer.bAmplitudeMode);
    EXPECT_FALSE(viewer.bPixelMode);
    EXPECT_EQ(viewer.nRangeDB, 100);
    EXPECT_FALSE(viewer.IsCommandChecked(32781));
}

TEST_F(ViewerWindowTest, KeyboardMenuOpensFivePixelsInsideTheTopLeftCorner)
{
    viewer.move(120, 80);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    // A keyboard menu carries no usable position; the viewer must pick its own.
    QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(-1, -1), QPoint(-1, -1));
    QCoreApplication::sendEvent(&viewer, &e);
    ASSERT_EQ(viewer.nMenusShown, 1);
    EXPECT_EQ(viewer.lastPos, viewer.mapToGlobal(QPoint(5, 5)));
    // The two checks agree only if the window's geometry begins at its client area.
    EXPECT_EQ(viewer.lastPos, viewer.geometry().topLeft() + QPoint(5, 5));
}

TEST_F(ViewerWindowTest, RightClickOnTheScrollBarOpensTheViewerMenu)
{
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    QScrollBar* bar = viewer.HorizontalScrollBar();
    const QPoint local(bar->width() / 2, bar->height() / 2);
    QContextMenuEvent e(QContextMenuEvent::Mouse, local, bar->mapToGlobal(local));
    // Sent to the scroll bar, not to the viewer: the bar must pass the request on so the viewer's
    // menu still opens, at the bar's global point.
    QCoreApplication::sendEvent(bar, &e);
    EXPECT_EQ(viewer.nMenusShown, 1);
    EXPECT_EQ(viewer.lastPos, bar->mapToGlobal(local));
}

TEST_F(ViewerWindowTest, CloseHidesAndShowingAgainKeepsEverySetting)
{
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    viewer.OnCommand(kShowPhase);
    viewer.OnCommand(kPixelMode);
    // By the numbering above, 32774 is the 80 dB range.
    viewer.OnCommand(32774);
    viewer.OnHScroll(5, 1234);

    QPointer<CWaveSpectrum> alive(&viewer);
    viewer.close();
    EXPECT_FALSE(viewer.isVisible());
    // Lets any deferred deletion run before checking that the viewer still exists.
    QCoreApplication::processEvents();
    ASSERT_FALSE(alive.isNull());
    viewer.show();
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_FALSE(viewer.bAmplitudeMode);
    EXPECT_TRUE(viewer.bPixelMode);
    EXPECT_EQ(viewer.nRangeDB, 80);
    EXPECT_EQ(viewer.ScrollPos(), 1234);
}

TEST_F(ViewerWindowTest, EscClosesTheFocusedViewerAsItsCloseBoxDoes)
{
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    viewer.OnCommand(kShowPhase);
    QPointer<CWaveSpectrum> alive(&viewer);
    // With Shift held, Esc must not close the viewer.
    QTest::keyClick(&viewer, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(viewer.isVisible()) << "only Esc alone closes";
    QTest::keyClick(&viewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer.isVisible());
    QCoreApplication::processEvents();
    ASSERT_FALSE(alive.isNull()) << "hidden, not destroyed";
    viewer.show();
    EXPECT_FALSE(viewer.bAmplitudeMode) << "shown again with its settings";
}

// The owner keeps and destroys the viewer but is not kept below it: once shown, the viewer's
// window has no transient parent, so the window system lets the owner be raised above it.
TEST(ViewerOwner, TheOwnerCanBeRaisedAboveAShownViewer)
{
    CXFFT fft;
    QWidget owner;
    owner.setGeometry(100, 100, 200, 150);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    CWaveSpectrum viewer(&fft, &owner);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    EXPECT_EQ(viewer.parentWidget(), &owner);
    ASSERT_NE(viewer.windowHandle(), nullptr);
    // A shown viewer has no transient parent even though its parent widget is the owner.
    EXPECT_EQ(viewer.windowHandle()->transientParent(), nullptr);
}

TEST_F(ViewerWindowTest, ShownViewerDoesNotKeepTheApplicationFromQuitting)
{
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    // Queued to run inside exec below. If the viewer kept the loop from ending, the guard would
    // end it after 5 s with 1, failing the check on 0.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QTimer guard; // ends the loop with 1 when quit was refused
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // Quitting leaves the viewer hidden, with its default range untouched.
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_EQ(viewer.nRangeDB, 100);
}

TEST_F(ViewerWindowTest, CommandsScrollingAndResizingRepaint)
{
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    auto repaints = [&](auto&& action) {
        // Pending paints are flushed first so that only a paint caused by the action raises the
        // count; the wait then allows up to 2 s.
        QCoreApplication::processEvents();
        const int before = viewer.nPaints;
        action();
        return QTest::qWaitFor([&] { return viewer.nPaints > before; }, 2000);
    };
    EXPECT_TRUE(repaints([&] { viewer.OnCommand(kRange60); }));
    EXPECT_TRUE(repaints([&] { viewer.OnCommand(kShowPhase); }));
    // In fit mode scrolling changes nothing shown but must still repaint.
    EXPECT_TRUE(repaints([&] { viewer.OnHScroll(1, 0); })); // fit mode: repaint only
    EXPECT_TRUE(repaints([&] { viewer.resize(700, 400); }));
}

} // namespace
