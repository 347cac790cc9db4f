// The dialog on today's desktop: the waveform overview and information line of each file, files
// dropped on a group, recent files and the last folder, long paths, the keyboard, both languages
// with no text cut in either style.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

#include "app/about_dlg.h"
#include "app/app_resources.h"
#include "app/float_text.h"
#include "app/trevask_app.h"
#include "app/path_label.h"
#include "app/support_dialog.h"
#include "app/wave_overview.h"
#include "viewer/wave_spectrum.h"

namespace {

// The expected text of the dialog's own message when a file cannot be opened; the tests append the
// file's path to it, so the full message is this line, a newline, then the path.
const std::string kOpenFailed = "Не удается открыть указанный Вами звуковой файл -\n";

// Waits until the overview of a file has every stretch computed.
void WaitForOverview(const WaveOverview& overview)
{
    // Polls at most 500 times, 10 ms apart (about five seconds), and qWait keeps the event loop
    // running in between so the overview's work can go on; if it is still computing after that,
    // the assertion fails the test rather than leaving it waiting.
    for (int i = 0; i < 500 && overview.IsComputing(); ++i)
        QTest::qWait(10);
    ASSERT_FALSE(overview.IsComputing());
}

// ---- the overview and the information line ----------------------------------------------------

TEST_F(DialogTest, OverviewHoldsThePeaksOfTheWholeFile)
{
    // Before any file is opened, the first group has neither an overview nor an information line.
    EXPECT_FALSE(dlg->pOverview1->HasFile());
    EXPECT_TRUE(dlg->pInfo1->text().isEmpty());
    OpenFile(1, PathOf("one.wav"));
    ASSERT_TRUE(dlg->pOverview1->HasFile());
    EXPECT_FALSE(dlg->pOverview2->HasFile()) << "only the group of the file opened";
    WaitForOverview(*dlg->pOverview1);
    const OverviewPeaks& peaks = *dlg->pOverview1->Peaks();
    // The expected samples come from TestSignal(kFramesOne, 0.31, 0.047, 1). The comparison holds
    // only if one.wav holds exactly this signal.
    const std::vector<int16_t> samples = TestSignal(kFramesOne, 0.31, 0.047, 1);
    ASSERT_EQ(peaks.Frames(), kFramesOne);
    // A file with fewer frames than the overview has stretches gets one stretch per frame. That is
    // why each stretch's minimum and maximum, checked below, must both equal that frame's sample.
    ASSERT_EQ(peaks.Stretches(), kFramesOne) << "a short file: one stretch per frame";
    ASSERT_EQ(peaks.Done(), kFramesOne);
    for (int s = 0; s < kFramesOne; ++s) {
        ASSERT_EQ(peaks.Min(s), samples[static_cast<size_t>(s)]) << s;
        ASSERT_EQ(peaks.Max(s), samples[static_cast<size_t>(s)]) << s;
    }
}

// A 16-bit PCM WAVE file of two channels, frame n holding left[n] then right[n].
void WriteStereoWav16(const QString& path, uint32_t sampleRate, const std::vector<int16_t>& left,
                      const std::vector<int16_t>& right)
{
    // The frame count is taken from left alone, so right must be at least as long. The header is
    // 44 bytes and the data is 4 bytes per frame.
    const uint32_t frames = static_cast<uint32_t>(left.size());
    std::vector<uint8_t> bytes;
    // Writes the low n bytes of v, lowest first (little-endian, as WAVE requires). For example,
    // put(36 + 8, 4) gives 2C 00 00 00.
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // Copies exactly four characters, leaving out the terminating zero.
    auto tag = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
    tag("RIFF");
    // RIFF size: the 36 header bytes after this field up to the data, plus the data. For 40000
    // frames that is 36 + 160000 = 160036.
    put(36 + frames * 4, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);              // PCM
    put(2, 2);              // channels
    put(sampleRate, 4);
    // Bytes per second are the rate times 4 bytes per frame: 8000 Hz gives 32000.
    put(sampleRate * 4, 4); // bytes per second
    put(4, 2);              // block align
    // Bits per sample.
    put(16, 2);
    tag("data");
    put(frames * 4, 4);
    for (uint32_t n = 0; n < frames; ++n) {
        // The cast to uint16_t keeps the two's-complement bits of a negative sample, so -1 is
        // written as FF FF.
        put(static_cast<uint16_t>(left[n]), 2);
        put(static_cast<uint16_t>(right[n]), 2);
    }
    QFile file(path);
    // The ASSERTs here end only this helper; callers go on, and a short or missing file then shows
    // up as a failed open or wrong peaks.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()));
}

TEST_F(DialogTest, OverviewOfAStereoFileShowsEveryFrameOfEachStretch)
{
    // Longer than the overview's decoding block and its stretch count, so that every stretch
    // covers several frames and the blocks meet inside the file. The channels differ (two
    // signals of their own, all values even so that the channel mean is a whole number).
    constexpr int kFrames = 40000;
    // The two channels get different signal parameters, so a reader that took only one channel, or
    // only the left one, would fail the comparison.
    std::vector<int16_t> left = TestSignal(kFrames, 0.013, 0.0021, 7);
    std::vector<int16_t> right = TestSignal(kFrames, 0.0007, 0.031, 11);
    for (int n = 0; n < kFrames; ++n) {
        // x / 2 * 2 rounds toward zero to an even value, e.g. 7 → 6 and -7 → -6. The sum of the
        // two channels is then even, so the integer mean below loses nothing.
        left[static_cast<size_t>(n)] = static_cast<int16_t>(left[static_cast<size_t>(n)] / 2 * 2);
        right[static_cast<size_t>(n)] = static_cast<int16_t>(right[static_cast<size_t>(n)] / 2 * 2);
    }
    WriteStereoWav16(PathOf("stereo.wav"), 8000, left, right);
    OpenFile(1, PathOf("stereo.wav"));
    ASSERT_TRUE(dlg->pOverview1->HasFile());
    WaitForOverview(*dlg->pOverview1);
    const OverviewPeaks& peaks = *dlg->pOverview1->Peaks();
    ASSERT_EQ(peaks.Frames(), kFrames);
    // A long file is capped at kOverviewStretches stretches, so each stretch spans several frames.
    ASSERT_EQ(peaks.Stretches(), kOverviewStretches);
    ASSERT_EQ(peaks.Done(), kOverviewStretches);
    for (int s = 0; s < peaks.Stretches(); ++s) {
        int lo = 32767;
        int hi = -32768;
        // StretchStart(s + 1) serves as the end of stretch s, so for the last stretch
        // StretchStart(Stretches()) must give the frame count.
        for (int64_t f = peaks.StretchStart(s); f < peaks.StretchStart(s + 1); ++f) {
            // The overview is expected to show the mean of both channels, not either channel
            // alone.
            const int mean = (left[static_cast<size_t>(f)] + right[static_cast<size_t>(f)]) / 2;
            lo = std::min(lo, mean);
            hi = std::max(hi, mean);
        }
        ASSERT_EQ(peaks.Min(s), lo) << "stretch " << s;
        ASSERT_EQ(peaks.Max(s), hi) << "stretch " << s;
    }
}

TEST_F(DialogTest, InformationLineFollowsTheSliderAndN)
{
    OpenFile(2, PathOf("two.wav"));
    ClickControl(*dlg, 1026); // N = 64
    dlg->Slider2->setValue(200);
    // 8000 Hz: frame 200 is at 0.025 s, 64 frames last 8 ms, 300 frames 0.0375 s.
    EXPECT_EQ(dlg->pInfo2->text(), WindowInfoText({200, 64, kFramesTwo, 8000, 1, 16, {}}));
    const QString text = dlg->pInfo2->text();
    // Worked figures: 200 / 8000 = 0.025 s, and 64 / 8000 = 0.008 s, shown as 8.0 ms.
    for (const char* part : {"200", "0.025", "8.0", "8000", "16"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << " in " << text.toStdString();
    // 256 / 8000 = 0.032 s, so the line must now read 32.0 ms; the line follows N without the
    // slider moving.
    ClickControl(*dlg, 1025); // N = 256: 32 ms
    EXPECT_TRUE(dlg->pInfo2->text().contains(QStringLiteral("32.0"))) << dlg->pInfo2->text().toStdString();
    EXPECT_TRUE(dlg->pInfo1->text().isEmpty()) << "no file in the first group";
}

TEST_F(DialogTest, ClickingAndDraggingInTheOverviewMovesTheSlider)
{
    WaveOverview* overview = dlg->pOverview1;
    // With no file open the slider is disabled, so a click on the overview must leave it at 0.
    QTest::mouseClick(overview, Qt::LeftButton, Qt::NoModifier, QPoint(overview->width() / 2, 5));
    EXPECT_EQ(dlg->Slider1->value(), 0) << "no file: the slider is disabled and stays";
    OpenFile(1, PathOf("one.wav"));
    const int w = overview->width();
    QTest::mousePress(overview, Qt::LeftButton, Qt::NoModifier, QPoint(w / 2, 5));
    const int half = dlg->Slider1->value();
    // One pixel of the overview covers about kFramesOne / w frames. The tolerance allows that much
    // plus one for rounding.
    EXPECT_NEAR(half, kFramesOne / 2, kFramesOne / w + 1);
    // This move carries no button state. The explicit event below, with the left button held, is
    // what counts as a drag.
    QTest::mouseMove(overview, QPoint(w / 4, 5));
    // QTest::mouseMove sends no buttons; a drag is a move with the left button held.
    QMouseEvent drag(QEvent::MouseMove, QPointF(w / 4.0, 5), overview->mapToGlobal(QPointF(w / 4.0, 5)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the drag at once, so the slider value can be checked on the next line
    // without waiting.
    QApplication::sendEvent(overview, &drag);
    EXPECT_NEAR(dlg->Slider1->value(), kFramesOne / 4, kFramesOne / w + 1);
    QTest::mouseRelease(overview, Qt::LeftButton, Qt::NoModifier, QPoint(w / 4, 5));
    EXPECT_TRUE(prompts.shown.empty());
}

// text.wav is not a readable sound file. A failed open must clear the group's overview and
// information line, not leave the previous file's data showing.
TEST_F(DialogTest, AFailedOpenClearsTheOverview)
{
    OpenFile(1, PathOf("one.wav"));
    ASSERT_TRUE(dlg->pOverview1->HasFile());
    OpenFile(1, PathOf("text.wav"));
    EXPECT_FALSE(dlg->pOverview1->HasFile());
    EXPECT_TRUE(dlg->pInfo1->text().isEmpty());
}

// ---- drag and drop ----------------------------------------------------------------------------

// Drops a list of files at pos (dialog coordinates); returns whether the drop was taken.
bool DropFiles(CTrevaskDlg& dlg, const QList<QUrl>& urls, const QPoint& pos)
{
    // The mime data lives on the stack and outlives all three events, each of which points to it.
    QMimeData data;
    data.setUrls(urls);
    // Enter, move, drop is the order a real drag takes. Each step must be accepted, otherwise the
    // test returns false without sending the later ones.
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &enter);
    if (!enter.isAccepted())
        return false;
    // The move is sent as well, so a refusal that depends on the position under the cursor is
    // exercised and not only one made on enter.
    QDragMoveEvent move(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &drop);
    return drop.isAccepted();
}

// Finds a group by its title text, which is in Russian here because no translator is installed in
// these tests. When no group matches, it returns (-1, -1), a point outside the dialog.
QPoint CentreOfGroup(const CTrevaskDlg& dlg, const char* title)
{
    for (QGroupBox* box : dlg.findChildren<QGroupBox*>())
        if (box->title() == QString::fromUtf8(title))
            return box->geometry().center();
    return QPoint(-1, -1);
}

TEST_F(DialogTest, AFileDroppedOnAGroupOpensThere)
{
    // The drop goes to the centre of the second group, so the file must open in group 2 and not in
    // the group of the last click or open.
    const QPoint second = CentreOfGroup(*dlg, "Второй звуковой файл");
    ASSERT_TRUE(DropFiles(*dlg, {QUrl::fromLocalFile(PathOf("two.wav"))}, second));
    EXPECT_TRUE(dlg->pSpectrum2->IsOpen());
    EXPECT_FALSE(dlg->pSpectrum1->IsOpen());
    EXPECT_EQ(dlg->strPath2, PathOf("two.wav"));
    EXPECT_EQ(dlg->strTitle2, QStringLiteral("two"));
    EXPECT_EQ(dlg->Slider2->maximum(), kFramesTwo);
    EXPECT_TRUE(dlg->Slider2->isEnabled());
    // A dropped file opens directly: no open-file prompt is recorded.
    EXPECT_TRUE(prompts.openRequests.empty()) << "a drop asks for no file";

    const QPoint first = CentreOfGroup(*dlg, "Первый звуковой файл");
    ASSERT_TRUE(DropFiles(*dlg, {QUrl::fromLocalFile(PathOf("text.wav"))}, first));
    // A failed drop gives two messages, the reader's first and then the dialog's, which is
    // kOpenFailed followed by the path.
    ASSERT_EQ(prompts.shown.size(), 2u) << "the reader's message, then the dialog's";
    EXPECT_EQ(prompts.shown.back().text, kOpenFailed + PathOf("text.wav").toStdString());
    // After the failure the first group shows the no-file text.
    EXPECT_EQ(dlg->strPath1, kNoFileName);
}

TEST_F(DialogTest, DropsElsewhereOrOfSeveralFilesAreRefused)
{
    // The group of the synthesized file is no place to open a file, so a drop there is refused.
    const QPoint synth = CentreOfGroup(*dlg, "Синтезируемый (новый) звуковой файл");
    EXPECT_FALSE(DropFiles(*dlg, {QUrl::fromLocalFile(PathOf("one.wav"))}, synth));
    const QPoint first = CentreOfGroup(*dlg, "Первый звуковой файл");
    // Two files at once are refused, even over a group that takes one.
    EXPECT_FALSE(DropFiles(*dlg,
                           {QUrl::fromLocalFile(PathOf("one.wav")), QUrl::fromLocalFile(PathOf("two.wav"))},
                           first));
    // A URL that is not a local file is refused as well.
    EXPECT_FALSE(DropFiles(*dlg, {QUrl(QStringLiteral("https://example.org/a.wav"))}, first));
    EXPECT_FALSE(dlg->pSpectrum1->IsOpen());
    EXPECT_TRUE(prompts.shown.empty());
}

// ---- recent files and the last folder ---------------------------------------------------------

TEST_F(DialogTest, TheOpenDialogStartsInTheLastFolderAndRecentFilesAreOffered)
{
    OpenFile(1, PathOf("one.wav"));
    ASSERT_EQ(prompts.openRequests.size(), 1u);
    // The very first open prompt gets an empty folder, so the file dialog picks its own.
    EXPECT_TRUE(prompts.openRequests[0].folder.isEmpty()) << "no folder used yet";
    OpenFile(2, PathOf("two.wav"));
    ASSERT_EQ(prompts.openRequests.size(), 2u);
    // The second prompt starts in the folder of the file opened before it.
    EXPECT_EQ(prompts.openRequests[1].folder, dir.path());

    // The context menu of an open button lists the recent files, newest first; choosing one opens it.
    QPushButton* open1 = static_cast<QPushButton*>(dlg->GetDlgItem(1002));
    QStringList offered;
    // Queued with a zero timer so that it runs from the event loop once the menu is up. It then
    // finds the menu as the active popup, reads it and chooses its first entry.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            if (action->data().isValid()) // the files; the session's item follows them
                offered << action->data().toString();
        // The first entry is the newest file, two.wav. Choosing it opens that file in group 1,
        // whose button raised the menu.
        menu->setActiveAction(menu->actions().at(0));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    emit open1->customContextMenuRequested(QPoint(2, 2));
    EXPECT_EQ(offered, QStringList({PathOf("two.wav"), PathOf("one.wav")}));
    EXPECT_EQ(dlg->strPath1, PathOf("two.wav")) << "the chosen recent file opens in group 1";
    EXPECT_EQ(dlg->Slider1->maximum(), kFramesTwo);
    // Still two requests: opening a recent file shows no open prompt.
    EXPECT_EQ(prompts.openRequests.size(), 2u);

    // A new dialog (a new run) finds the same list.
    CTrevaskDlg again(&TestEngine(), prompts);
    QStringList offeredAgain;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            if (action->data().isValid())
                offeredAgain << action->data().toString();
        // Closed without choosing, so this dialog opens nothing.
        menu->close();
    });
    emit static_cast<QPushButton*>(again.GetDlgItem(1003))->customContextMenuRequested(QPoint(2, 2));
    EXPECT_EQ(offeredAgain, QStringList({PathOf("two.wav"), PathOf("one.wav")}));
}

// The recent files name their folders; files that are gone are not offered.
TEST_F(DialogTest, RecentFilesShowTheirFolderAndLeaveOutFilesThatAreGone)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("other")));
    const QString other = PathOf("other/one.wav");
    ASSERT_TRUE(QFile::copy(PathOf("one.wav"), other));
    OpenFile(1, PathOf("one.wav"));
    // A file of the same name from another folder, opened after the first, so it stands newest
    // among the remaining entries.
    OpenFile(1, other);
    OpenFile(2, PathOf("two.wav"));
    // two.wav is opened last and so is the newest, but once it is deleted it must drop out of the
    // menu.
    ASSERT_TRUE(QFile::remove(PathOf("two.wav")));
    QStringList texts;
    QStringList paths;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (!action->data().isValid())
                continue; // the separator and the session's item
            texts << action->text();
            paths << action->data().toString();
        }
        menu->close();
    });
    emit static_cast<QPushButton*>(dlg->GetDlgItem(1002))->customContextMenuRequested(QPoint(2, 2));
    // Newest first: other/one.wav, then one.wav; two.wav is gone and left out.
    EXPECT_EQ(paths, QStringList({other, PathOf("one.wav")})) << "two.wav is gone";
    ASSERT_EQ(texts.size(), 2);
    // Both are called one.wav; each entry names its own folder (or its end, when long).
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("one.wav"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral("/other"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("one.wav"))) << texts[1].toStdString();
    // The entry for the temporary folder's file ends with that folder's last path component.
    EXPECT_TRUE(texts[1].endsWith(QFileInfo(dir.path()).fileName())) << texts[1].toStdString();
    // Without the folder part the two entries would read the same.
    EXPECT_NE(texts[0], texts[1]);
}

// The session a run leaves comes back from the recent-files menu: both files at their positions, N
// and every choice. Enter in the factor, which ends the program, loses none of it; a new run still
// starts empty.
TEST_F(DialogTest, TheLastSessionComesBackFromTheRecentFilesMenu)
{
    // Chooses the menu's session item in the context menu of open button 1; its state when shown.
    auto restoreFromMenu = [&](CTrevaskDlg& dialog, bool bChoose) {
        bool bEnabled = false;
        QString text;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            // The session item is expected last in the menu, after the files.
            QAction* item = menu->actions().constLast();
            bEnabled = item->isEnabled();
            text = item->text();
            // Chosen only when asked and enabled. Otherwise the menu is closed, so the lambda only
            // reports the item's state.
            if (bChoose && bEnabled) {
                menu->setActiveAction(item);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                menu->close();
            }
        });
        emit static_cast<QPushButton*>(dialog.GetDlgItem(1002))->customContextMenuRequested(QPoint(2, 2));
        EXPECT_EQ(text, QStringLiteral("Восстановить последний сеанс"));
        return bEnabled;
    };
    // No run has left a session yet, so the item is shown but disabled.
    EXPECT_FALSE(restoreFromMenu(*dlg, false)) << "no session before any file was opened";

    OpenFile(1, PathOf("one.wav"));
    OpenFile(2, PathOf("two.wav"));
    dlg->Slider1->setValue(100);
    dlg->Slider2->setValue(37);
    ClickControl(*dlg, 1026); // N = 64
    ClickControl(*dlg, 1005); // amplitude of the second file
    ClickControl(*dlg, 1015); // zero phase
    ClickControl(*dlg, 1030); // inverted
    TypeIntoFactor(QStringLiteral("2.5"));
    // Enter in the factor edit ends the program; the session must still hold everything chosen
    // before it.
    QTest::keyClick(FactorEditOf(*dlg), Qt::Key_Return);
    ASSERT_FALSE(dlg->isVisible()) << "Enter in the factor ends the program";
    // The session just saved is offered only in the next run, not in the one that made it.
    EXPECT_FALSE(restoreFromMenu(*dlg, false)) << "a session is offered from the next run on";

    // The next run.
    dlg.reset();
    // The engine is set to 65536 before the new dialog is built. After the restore, 64 can only
    // come from the session.
    TestEngine().nSize = 65536;
    dlg = std::make_unique<CTrevaskDlg>(&TestEngine(), prompts);
    dlg->show();
    EXPECT_EQ(dlg->strPath1, NoFileNameText()) << "the program starts empty";
    EXPECT_FALSE(dlg->Slider1->isEnabled());
    // 65536 corresponds to button 1016, so the new dialog shows the engine's size and not the
    // session's.
    EXPECT_TRUE(ButtonOf(*dlg, 1016)->isChecked());
    // The session exists even though nothing has been restored yet.
    EXPECT_TRUE(dlg->HasLastSession());

    ASSERT_TRUE(restoreFromMenu(*dlg, true));
    EXPECT_EQ(dlg->strPath1, PathOf("one.wav"));
    EXPECT_EQ(dlg->strPath2, PathOf("two.wav"));
    EXPECT_EQ(dlg->Slider1->value(), 100);
    EXPECT_EQ(dlg->Slider2->value(), 37);
    EXPECT_EQ(TestEngine().nSize, 64);
    EXPECT_TRUE(ButtonOf(*dlg, 1026)->isChecked());
    EXPECT_EQ(dlg->nAmplSource, 2);
    EXPECT_TRUE(ButtonOf(*dlg, 1005)->isChecked());
    EXPECT_EQ(dlg->nPhaseSource, 0);
    EXPECT_TRUE(ButtonOf(*dlg, 1015)->isChecked());
    // An exact float comparison is sound here because 2.5 is exactly representable.
    EXPECT_EQ(dlg->fPhaseFactor, 2.5f);
    EXPECT_EQ(dlg->bInvertPhase, 1);
    EXPECT_TRUE(ButtonOf(*dlg, 1030)->isChecked());
    // The edit shows the factor formatted for the program's language, so the decimal separator can
    // differ between languages.
    EXPECT_EQ(FactorEditOf(*dlg)->text(), FormatFloatField(2.5f, ProgramLanguage())) << "the edit shows the factor";
    EXPECT_TRUE(prompts.shown.empty()) << prompts.shown[0].text;
}

// ---- long paths -------------------------------------------------------------------------------

TEST_F(DialogTest, ALongPathIsElidedInTheMiddleAndReadBackWhole)
{
    // Twelve long folder names make the path far wider than the label.
    QString longPath = QStringLiteral("/home");
    for (int i = 0; i < 12; ++i)
        longPath += QStringLiteral("/папка_с_длинным_именем_%1").arg(i);
    longPath += QStringLiteral("/speech/a.wav");
    dlg->strPath1 = longPath;
    dlg->UpdateData(false);
    auto* label = static_cast<PathLabel*>(dlg->GetDlgItem(1000));
    const QString shown = label->text();
    EXPECT_NE(shown, longPath);
    // The path is elided in the middle: the root stays, "…" replaces the middle folders, and the
    // last folder and file name stay whole.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/home/…/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/speech/a.wav"))) << shown.toStdString();
    // The elided text fits inside the label's content area.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
    EXPECT_EQ(label->toolTip(), longPath);
    dlg->strPath1.clear();
    // strPath1 is cleared first, so a read back that kept the old value would go unnoticed; the
    // label must give back the whole path, not the elided text.
    ASSERT_TRUE(dlg->UpdateData(true));
    EXPECT_EQ(dlg->strPath1, longPath) << "the read back takes the whole path";
}

// ---- keyboard ---------------------------------------------------------------------------------

TEST_F(DialogTest, TabReachesEveryControlAndArrowsMoveWithinAGroup)
{
    OpenFile(1, PathOf("one.wav"));
    OpenFile(2, PathOf("two.wav"));
    // 1021 is enabled by hand so that it counts as a tab stop.
    dlg->GetDlgItem(1021)->setEnabled(true);
    QWidget* start = dlg->GetDlgItem(1002);
    start->setFocus();
    std::vector<int> visited;
    // At most 40 presses, stopping once focus comes back to the start; a cycle longer than that
    // fails the comparison below.
    for (int i = 0; i < 40; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        visited.push_back(focus->objectName().toInt());
        QTest::keyClick(focus, Qt::Key_Tab);
        if (QApplication::focusWidget() == start)
            break;
    }
    // The template's tab stops in the layout's order; the short-time synthesis button (no id: 0)
    // stands beside "?".
    const std::vector<int> expected = {1002, 1028, 1011, 1009, 1003, 1027, 1031, 1016, 1030,
                                       1020, 1021, 57670, 0, 1032, 1004, 1006, 1010, 1008};
    // Each radio group contributes one tab stop, its pressed button: 1016, 1004 and 1006 are the
    // defaults.
    EXPECT_EQ(visited, expected);

    // In the FFT size group the arrow keys press the next size, as a click would.
    QWidget* size = dlg->GetDlgItem(1016);
    size->setFocus();
    // Right moves to the next size button and presses it: 1017 sets N to 16384.
    QTest::keyClick(size, Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), dlg->GetDlgItem(1017));
    EXPECT_TRUE(ButtonOf(*dlg, 1017)->isChecked());
    EXPECT_EQ(TestEngine().nSize, 16384);
    // The handler disables 1021, so a size chosen by arrow key counts as a real click.
    EXPECT_FALSE(dlg->GetDlgItem(1021)->isEnabled()) << "the size button's handler ran";
    QTest::keyClick(dlg->GetDlgItem(1017), Qt::Key_Left);
    // Left from 1016 wraps round to the group's last button, 1026 (N = 64).
    QTest::keyClick(dlg->GetDlgItem(1016), Qt::Key_Left);
    EXPECT_TRUE(ButtonOf(*dlg, 1026)->isChecked()) << "round the beginning to 64";
    EXPECT_EQ(TestEngine().nSize, 64);
    // Tab now stops at the newly pressed button of the group.
    EXPECT_TRUE(dlg->GetDlgItem(1026)->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(dlg->GetDlgItem(1016)->focusPolicy() & Qt::TabFocus);

    QWidget* ampl = dlg->GetDlgItem(1004);
    ampl->setFocus();
    // Down from 1004 presses 1005, the second file's amplitude (source 2). One more Down reaches
    // the next button, whose source is 0.
    QTest::keyClick(ampl, Qt::Key_Down);
    EXPECT_EQ(dlg->nAmplSource, 2);
    QTest::keyClick(dlg->GetDlgItem(1005), Qt::Key_Down);
    EXPECT_EQ(dlg->nAmplSource, 0);
    EXPECT_TRUE(prompts.shown.empty());
}

// ---- small screens ------------------------------------------------------------------------------

// 1600×1000 at 200 % leaves about 800×500 logical pixels: the dialog takes the room it has and
// every control can still be reached, by Tab or by the scroll bars; with room enough it is whole.
TEST_F(DialogTest, OnASmallScreenTheDialogScrollsAndEveryControlCanBeReached)
{
    const QSize full = dlg->size();
    const QRect synthFull = dlg->GetDlgItem(1020)->geometry();
    // About 800 × 500 logical pixels, minus room for the window's frame. The assertion makes sure
    // the full dialog does not fit, so scrolling is actually exercised.
    const QSize room(760, 440);
    ASSERT_TRUE(full.width() > room.width() || full.height() > room.height());
    dlg->FitToRoom(room);
    EXPECT_LE(dlg->width(), room.width());
    EXPECT_LE(dlg->height(), room.height());
    const auto bars = dlg->findChildren<QScrollBar*>();
    // The visible area is the dialog less any shown scroll bars, shrunk to the left of the
    // vertical bar and above the horizontal one.
    QRect view = dlg->rect();
    for (QScrollBar* bar : bars) {
        if (!bar->isVisible())
            continue;
        if (bar->orientation() == Qt::Vertical)
            view.setRight(bar->x() - 1);
        else
            view.setBottom(bar->y() - 1);
    }
    OpenFile(1, PathOf("one.wav"));
    OpenFile(2, PathOf("two.wav"));
    dlg->GetDlgItem(1021)->setEnabled(true);
    QWidget* start = dlg->GetDlgItem(1002);
    start->setFocus();
    int visited = 0;
    for (int i = 0; i < 40; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // Each control reached by Tab must lie inside the visible area, so focus scrolls it into
        // view.
        EXPECT_TRUE(view.contains(focus->geometry())) << focus->objectName().toStdString();
        ++visited;
        QTest::keyClick(focus, Qt::Key_Tab);
        if (QApplication::focusWidget() == start)
            break;
    }
    // 18 stops, as in the tab-order test, so no control is lost when scrolling.
    EXPECT_EQ(visited, 18); // the template's 17 tab stops and the short-time synthesis button
    // The scroll bars reach the far corner: the last group's right and bottom edges come into view.
    for (QScrollBar* bar : bars)
        bar->setValue(bar->maximum());
    QWidget* help = dlg->GetDlgItem(57670);
    EXPECT_TRUE(view.contains(help->geometry()));

    // An empty size gives back the full layout: the same size and geometry as at the start, and no
    // scroll bars.
    dlg->FitToRoom(QSize());
    EXPECT_EQ(dlg->size(), full);
    EXPECT_EQ(dlg->GetDlgItem(1020)->geometry(), synthFull);
    for (QScrollBar* bar : bars)
        EXPECT_FALSE(bar->isVisible());
}

// ---- desktop integration ----------------------------------------------------------------------

TEST(DesktopIdentity, TheWindowAndTheMenuEntryNameEachOther)
{
    SetDesktopIdentity(*qApp);
    // The desktop file name must be exactly this id for the desktop to match the window to its
    // menu entry.
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("org.trevask.Trevask"));
    // The entry file is looked for in the build's desktop folder under kDesktopId, so the id and
    // the file name must agree.
    QFile entry(QStringLiteral(TREVASK_DESKTOP_DIR "/") + kDesktopId + QStringLiteral(".desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << entry.fileName().toStdString();
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
    // On X11 Qt names the window class after the executable.
    EXPECT_TRUE(lines.contains(QStringLiteral("StartupWMClass=" TREVASK_EXE_NAME)));
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=" TREVASK_EXE_NAME)));
}

// ---- languages and styles ---------------------------------------------------------------------

struct LookCase {
    // "ru" installs no translator; the source texts are Russian, so only "en" loads a translation
    // file.
    const char* szLanguage; // "ru" (as written) or "en"
    const char* szStyle;
};

void PrintTo(const LookCase& c, std::ostream* os) { *os << c.szLanguage << '_' << c.szStyle; }

class DialogLookTest : public ::testing::TestWithParam<LookCase> {
protected:
    void SetUp() override
    {
        if (std::string(GetParam().szLanguage) == "en") {
            ASSERT_TRUE(translator.load(ProgramTranslationFile(QStringLiteral("en"))));
            QCoreApplication::installTranslator(&translator);
        }
        // The current style's name is saved, because setStyle changes the whole application and
        // later tests must get it back in TearDown.
        previousStyle = QApplication::style()->name();
        QApplication::setStyle(QStyleFactory::create(QString::fromUtf8(GetParam().szStyle)));
    }
    void TearDown() override
    {
        // Runs for "ru" too, where nothing was installed; removing a translator that is not
        // installed does nothing.
        QCoreApplication::removeTranslator(&translator);
        QApplication::setStyle(QStyleFactory::create(previousStyle));
    }

    QTranslator translator;
    QString previousStyle;
    ScriptedPrompts prompts;
};

// The room a push button gives its text in the current style.
int TextRoomOf(QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // The width a button's contents get in this style, after frame and margins, which the text
    // must fit.
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
}

TEST_P(DialogLookTest, EveryTextIsInOneLanguageAndNoneIsCut)
{
    CTrevaskDlg dlg(&TestEngine(), prompts);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const bool english = std::string(GetParam().szLanguage) == "en";
    EXPECT_EQ(dlg.windowTitle(), english ? QStringLiteral("Mixing of amplitude and phase spectra")
                                         : QStringLiteral("Перемешивание амплитудных и фазовых спектров"));
    // Checks for a code point in U+0400–U+04FF, the Cyrillic block: a single one is enough to
    // count as Russian.
    auto hasCyrillic = [](const QString& s) {
        return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x400 && c.unicode() < 0x500; });
    };
    const QFontMetrics metrics(dlg.font());
    for (QPushButton* button : dlg.findChildren<QPushButton*>()) {
        // Buttons whose text is "?" or begins with a digit (such as sizes) are the same in both
        // languages, so they are left out of the language check.
        EXPECT_EQ(hasCyrillic(button->text()), !english && button->text() != QStringLiteral("?") &&
                                                   !button->text().front().isDigit())
            << button->text().toStdString();
        EXPECT_LE(metrics.horizontalAdvance(button->text()), TextRoomOf(button))
            << button->text().toStdString();
    }
    for (QGroupBox* box : dlg.findChildren<QGroupBox*>()) {
        EXPECT_EQ(hasCyrillic(box->title()), !english) << box->title().toStdString();
        // A group title needs its width plus two average characters of room for the frame around
        // it.
        EXPECT_LE(metrics.horizontalAdvance(box->title()) + 2 * metrics.averageCharWidth(), box->width())
            << box->title().toStdString();
    }
    for (QLabel* label : dlg.findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        // A wrapped label must be tall enough for the height its text needs at its width; any
        // other label must fit its text in one line.
        if (label->wordWrap()) {
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->text().toStdString();
        } else {
            EXPECT_LE(metrics.horizontalAdvance(label->text()), label->contentsRect().width())
                << label->text().toStdString();
        }
        // Texts beginning with "/" are file paths and belong to no language.
        if (!label->text().startsWith(QLatin1Char('/'))) {
            EXPECT_EQ(hasCyrillic(label->text()), !english) << label->text().toStdString();
        }
    }
    // The information line at its longest: a long file, a late position, the largest N.
    dlg.pInfo1->setText(WindowInfoText({12345678, 65536, 99999999, 192000, 8, 32, {}}));
    EXPECT_EQ(hasCyrillic(dlg.pInfo1->text()), !english) << dlg.pInfo1->text().toStdString();
    const QStringList lines = dlg.pInfo1->text().split(QLatin1Char('\n'));
    // Every line must fit, in height (lines times line spacing) and in width.
    EXPECT_LE(lines.size() * dlg.pInfo1->fontMetrics().lineSpacing(), dlg.pInfo1->height());
    for (const QString& line : lines)
        EXPECT_LE(dlg.pInfo1->fontMetrics().horizontalAdvance(line), dlg.pInfo1->width()) << line.toStdString();
}

// Which push-like button is pressed shows plainly: most of a pressed button's face is in the
// highlight colour, none of a released one's (a style's own shade of the pressed state is not
// enough to tell them apart at a glance).
TEST_P(DialogLookTest, PressedToggleButtonsStandOutFromReleasedOnes)
{
    CTrevaskDlg dlg(&TestEngine(), prompts);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QColor highlight = dlg.palette().color(QPalette::Highlight);
    auto highlighted = [&](int nId) {
        const QImage image = dlg.GetDlgItem(nId)->grab().toImage();
        // A 4-pixel border is left out so the frame and focus ring do not count.
        const QRect face = image.rect().adjusted(4, 4, -4, -4);
        int n = 0;
        for (int y = face.top(); y <= face.bottom(); ++y)
            for (int x = face.left(); x <= face.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A pixel counts as highlight when its summed channel distance is under 60; for
                // example (50,100,200) against (48,110,190) gives 2 + 10 + 10 = 22, which counts.
                n += std::abs(c.red() - highlight.red()) + std::abs(c.green() - highlight.green()) +
                             std::abs(c.blue() - highlight.blue()) <
                         60;
            }
        return static_cast<double>(n) / (static_cast<double>(face.width()) * face.height());
    };
    // The defaults pressed when the dialog opens: the first file's amplitude, the first file's
    // phase and size 1016.
    for (int nId : {1004, 1006, 1016}) {
        ASSERT_TRUE(ButtonOf(dlg, nId)->isChecked());
        EXPECT_GT(highlighted(nId), 0.5) << nId << " pressed";
    }
    for (int nId : {1005, 1007, 1018, 1030}) {
        ASSERT_FALSE(ButtonOf(dlg, nId)->isChecked());
        EXPECT_LT(highlighted(nId), 0.05) << nId << " released";
    }
    // The invert check box must switch its look both ways, not only on the first click.
    ClickControl(dlg, 1030);
    EXPECT_GT(highlighted(1030), 0.5) << "the sign's check box, pressed";
    ClickControl(dlg, 1030);
    EXPECT_LT(highlighted(1030), 0.05) << "the sign's check box, released again";
}

TEST_P(DialogLookTest, TheAboutBoxTextStaysClearOfOkAndFitsItsBlock)
{
    CAboutDlg about(nullptr);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    // Both controls are found by object name, so renaming them breaks the test before any geometry
    // is compared.
    auto* contact = about.findChild<QLabel*>(QStringLiteral("contact"));
    auto* ok = about.findChild<QPushButton*>(QStringLiteral("1"));
    ASSERT_NE(contact, nullptr);
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(contact->geometry().intersects(ok->geometry()));
    EXPECT_LE(contact->heightForWidth(contact->width()), contact->height()) << contact->text().toStdString();
    // The text block ends within the about box, so none of it is clipped by the window.
    EXPECT_LE(contact->geometry().bottom(), about.height());
}

// Each language is tried in both styles, since frame and margin sizes differ between them.
INSTANTIATE_TEST_SUITE_P(LanguagesAndStyles, DialogLookTest,
                         ::testing::Values(LookCase{"ru", "Fusion"}, LookCase{"ru", "Windows"},
                                           LookCase{"en", "Fusion"}, LookCase{"en", "Windows"}),
                         [](const auto& info) {
                             // Test names such as ru_Fusion, matching PrintTo.
                             return std::string(info.param.szLanguage) + "_" + info.param.szStyle;
                         });

} // namespace
