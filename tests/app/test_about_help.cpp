// The About box (through the system-command handler and the dialog's context menu), the help
// window, the application's name and the Qt prompts' message boxes.
#include <algorithm>
#include <functional>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTranslator>

#include "app/about_dlg.h"
#include "app/app_resources.h"
#include "app/dialog_units.h"
#include "app/help_window.h"
#include "app/qt_prompts.h"
#include "app/support_dialog.h"
#include "app/trevask_app.h"

namespace {

// Waits (in the event loop of whatever modal run is active) until find() gives a widget, then
// hands it to act(). Gives up after about two seconds.
void WhenItAppears(std::function<QWidget*()> find, std::function<void(QWidget*)> act, int nTries = 200)
{
    QTimer::singleShot(10, [find, act, nTries] {
        if (QWidget* w = find())
            act(w);
        else if (nTries > 0)
            WhenItAppears(find, act, nTries - 1);
    });
}

// What an About box looked like when it was up.
struct AboutSeen {
    int nShown = 0;
    QString title;
    QString version;
    bool bHasIcon = false;
    bool bModal = false;
};

// Arranges for the next About box to be recorded and closed with its OK button; looks for it
// for about nTries * 10 ms.
void CloseNextAbout(AboutSeen& seen, int nTries = 200)
{
    WhenItAppears([] { return qobject_cast<CAboutDlg*>(QApplication::activeModalWidget()); },
                  [&seen](QWidget* w) {
                      ++seen.nShown;
                      seen.title = w->windowTitle();
                      seen.bModal = w->isModal();
                      if (auto* version = w->findChild<QLabel*>(QStringLiteral("version")))
                          seen.version = version->text();
                      if (auto* icon = w->findChild<QLabel*>(QStringLiteral("icon128")))
                          seen.bHasIcon = !icon->pixmap().isNull();
                      QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("1")),
                                        Qt::LeftButton);
                  },
                  nTries);
}

class SysCommandTest : public DialogTest, public ::testing::WithParamInterface<int> {};

TEST_P(SysCommandTest, CommandsFrom0x100To0x10FOpenTheAboutBox)
{
    const int nID = GetParam();
    const bool opens = (nID & 0xFFF0) == 0x100;
    AboutSeen seen;
    // Also for the other ids: a box that opened by mistake is closed (and counted), not left
    // waiting; the search ends before the test does.
    CloseNextAbout(seen, 5);
    dlg->OnSysCommand(nID);
    QTest::qWait(150);
    EXPECT_EQ(seen.nShown, opens ? 1 : 0);
    EXPECT_TRUE(dlg->isVisible()) << "no system command of ours closes the dialog";
    if (opens) {
        EXPECT_EQ(seen.title, QStringLiteral("About Trevask"));
        EXPECT_EQ(seen.version, QStringLiteral("Trevask Version 2.0"));
        EXPECT_TRUE(seen.bHasIcon);
        EXPECT_TRUE(seen.bModal);
    }
}

INSTANTIATE_TEST_SUITE_P(Ids, SysCommandTest,
                         ::testing::Values(0x100, 0x101, 0x108, 0x10F, 0x0FF, 0x110, 0x1100, 0xF060),
                         [](const auto& info) { return std::to_string(info.param); });

// Opens the dialog's context menu as reason says, checks its one item and chooses it.
void ChooseAboutFromContextMenu(CTrevaskDlg& dlg, QContextMenuEvent::Reason reason,
                                QStringList& items)
{
    WhenItAppears([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
                  [&items](QWidget* w) {
                      auto* menu = static_cast<QMenu*>(w);
                      for (QAction* a : menu->actions())
                          items << a->text();
                      if (!menu->actions().isEmpty())
                          menu->setActiveAction(menu->actions().constFirst());
                      QTest::keyClick(menu, Qt::Key_Return);
                  });
    const QPoint local(5, 5);
    QContextMenuEvent event(reason, local, dlg.mapToGlobal(local));
    QApplication::sendEvent(&dlg, &event);
}

TEST_F(DialogTest, TheContextMenuOffersAboutWithCommand0x100)
{
    for (auto reason : {QContextMenuEvent::Mouse, QContextMenuEvent::Keyboard}) {
        AboutSeen seen;
        QStringList items;
        CloseNextAbout(seen);
        ChooseAboutFromContextMenu(*dlg, reason, items);
        QTest::qWait(20);
        EXPECT_EQ(items, (QStringList{QStringLiteral("&О программе Trevask..."),
                                      QStringLiteral("Копировать команду trevask-cli"), QString(),
                                      QStringLiteral("Спектрограмма файла 1"), QStringLiteral("Спектрограмма файла 2"),
                                      QStringLiteral("Спектрограмма синтезированного звука")}));
        EXPECT_EQ(seen.nShown, 1);
        EXPECT_TRUE(dlg->isVisible());
    }
}

// In English the menu item and the help page are English; the About box keeps its own texts.
TEST(EnglishProgram, OffersAboutAndItsHelpInEnglish)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(ProgramTranslationFile(QStringLiteral("en"))));
    QCoreApplication::installTranslator(&translator);
    SetProgramLanguage(Language::English);
    {
        ScriptedPrompts prompts;
        CTrevaskDlg dlg(&TestEngine(), prompts);
        dlg.show();
        EXPECT_TRUE(dlg.strHelpFile.endsWith(QStringLiteral("_en.html"))) << dlg.strHelpFile.toStdString();
        AboutSeen seen;
        QStringList items;
        CloseNextAbout(seen);
        ChooseAboutFromContextMenu(dlg, QContextMenuEvent::Mouse, items);
        QTest::qWait(20);
        EXPECT_EQ(items, (QStringList{QStringLiteral("&About Trevask..."), QStringLiteral("Copy the trevask-cli command"),
                                      QString(), QStringLiteral("Spectrogram of file 1"),
                                      QStringLiteral("Spectrogram of file 2"),
                                      QStringLiteral("Spectrogram of the synthesised sound")}));
        EXPECT_EQ(seen.nShown, 1);
        EXPECT_EQ(seen.title, QStringLiteral("About Trevask"));
    }
    QCoreApplication::removeTranslator(&translator);
    SetProgramLanguage(Language::Russian);
}

TEST_F(DialogTest, ARightClickOnAButtonReachesTheDialogsMenu)
{
    AboutSeen seen;
    QStringList items;
    CloseNextAbout(seen);
    WhenItAppears([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
                  [&items](QWidget* w) {
                      auto* menu = static_cast<QMenu*>(w);
                      for (QAction* a : menu->actions())
                          items << a->text();
                      menu->setActiveAction(menu->actions().constFirst());
                      QTest::keyClick(menu, Qt::Key_Return);
                  });
    QWidget* button = dlg->GetDlgItem(1010);
    const QPoint at = button->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, button->mapToGlobal(at));
    QApplication::sendEvent(button, &event);
    QTest::qWait(20);
    EXPECT_EQ(items.size(), 6); // About, the copy of the trevask-cli command, a separator, three spectrograms
    EXPECT_EQ(seen.nShown, 1);
}

TEST(AboutBox, HasTheTemplateSizeAndClosesWithOk)
{
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Trevask"));
    EXPECT_FALSE(about.windowIcon().isNull());
    auto* ok = about.findChild<QPushButton*>(QStringLiteral("1"));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(about.findChild<QLabel*>(QStringLiteral("contact"))->text().isEmpty());
    const DialogBaseUnits base = BaseUnitsOf(about.font());
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    EXPECT_EQ(about.size(), QSize(DluToPixelsX(217, base), DluToPixelsY(74, base)));
    EXPECT_EQ(ok->geometry(), DluRectToPixels(QRect(178, 7, 32, 14), base));
    about.show();
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
}

TEST(AppIconResource, IsAScalableDrawing)
{
    const QIcon icon = AppIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage small = icon.pixmap(16, 16).toImage();
    const QImage big = icon.pixmap(256, 256).toImage();
    EXPECT_EQ(small.size(), QSize(16, 16));
    EXPECT_EQ(big.size(), QSize(256, 256)) << "an SVG renders at any size";
    // Not blank: the drawing has more than one colour.
    QSet<QRgb> colours;
    for (int y = 0; y < big.height(); y += 8)
        for (int x = 0; x < big.width(); x += 8)
            colours.insert(big.pixel(x, y));
    EXPECT_GT(colours.size(), 3);
}

// ---- help -------------------------------------------------------------------------------------

// The help page in the program's language: the Russian page under the executable's name, the
// English one beside it; each has the main dialog's topic and speaks its language only.
TEST(HelpFile, EachLanguageHasItsPage)
{
    EXPECT_EQ(HelpFileFor(QStringLiteral("/opt/t/bin/trevask"), Language::Russian),
              QStringLiteral("/opt/t/bin/trevask.html"));
    EXPECT_EQ(HelpFileFor(QStringLiteral("/opt/t/bin/trevask"), Language::English),
              QStringLiteral("/opt/t/bin/trevask_en.html"));
    const QString english = QFileInfo(QStringLiteral(TREVASK_INSTALLED_HELP)).absolutePath() +
                            QStringLiteral("/trevask_en.html");
    ASSERT_TRUE(QFileInfo::exists(english)) << "the build puts the English help beside the executable";
    auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    auto hasCyrillic = [](const QString& s) {
        return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x400 && c.unicode() < 0x500; });
    };
    const QString en = read(english);
    const QString ru = read(QStringLiteral(TREVASK_INSTALLED_HELP));
    EXPECT_TRUE(en.contains(QStringLiteral("name=\"ctx-131174\"")));
    EXPECT_TRUE(ru.contains(QStringLiteral("name=\"ctx-131174\"")));
    EXPECT_FALSE(hasCyrillic(en)) << "the English page holds no Russian";
    EXPECT_TRUE(en.contains(QStringLiteral("Synthesise a new sound signal!")));
    EXPECT_TRUE(ru.contains(QStringLiteral("Синтезировать новый звуковой сигнал !")));
}

// An English program shows the English page where it is found, otherwise the Russian one.
TEST(HelpFile, TheEnglishPageGivesWayToTheRussianOneOnlyWhereItIsMissing)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString prefix = root.path();
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/bin")));
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/share/trevask")));
    const QString exe = prefix + QStringLiteral("/bin/trevask");
    auto touch = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly);
    };
    const QStringList dirs{QStringLiteral("../share/trevask")};
    EXPECT_EQ(LocateHelpFile(exe, dirs, Language::English), prefix + QStringLiteral("/bin/trevask_en.html"))
        << "nothing exists";
    ASSERT_TRUE(touch(prefix + QStringLiteral("/share/trevask/trevask.html")));
    EXPECT_EQ(LocateHelpFile(exe, dirs, Language::English), prefix + QStringLiteral("/share/trevask/trevask.html"));
    ASSERT_TRUE(touch(prefix + QStringLiteral("/share/trevask/trevask_en.html")));
    EXPECT_EQ(LocateHelpFile(exe, dirs, Language::English),
              prefix + QStringLiteral("/share/trevask/trevask_en.html"));
    EXPECT_EQ(LocateHelpFile(exe, dirs, Language::Russian), prefix + QStringLiteral("/share/trevask/trevask.html"));
}

TEST(HelpFile, LivesBesideTheExecutableUnderItsName)
{
    EXPECT_EQ(HelpFileFor(QStringLiteral("/opt/t/bin/trevask")), QStringLiteral("/opt/t/bin/trevask.html"));
    EXPECT_EQ(HelpFileFor(QStringLiteral("/x/trevask.exe")), QStringLiteral("/x/trevask.html"));
    EXPECT_EQ(HelpFileFor(QStringLiteral("/x/my.tool.bin")), QStringLiteral("/x/my.tool.html"));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(TREVASK_INSTALLED_HELP)))
        << "the build puts the help beside the trevask executable";
}

// An installed program finds its help in the data folder when none lies beside it; one beside the
// executable wins.
TEST(HelpFile, InstalledProgramFindsItsHelpInTheDataFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString prefix = root.path();
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/bin")));
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/share/trevask")));
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/abs")));
    const QString exe = prefix + QStringLiteral("/bin/trevask");
    auto touch = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly);
    };
    const QStringList dirs{QStringLiteral("../share/trevask"), prefix + QStringLiteral("/abs")};

    EXPECT_EQ(LocateHelpFile(exe, dirs), prefix + QStringLiteral("/bin/trevask.html")) << "nothing exists";
    ASSERT_TRUE(touch(prefix + QStringLiteral("/abs/trevask.html")));
    EXPECT_EQ(LocateHelpFile(exe, dirs), prefix + QStringLiteral("/abs/trevask.html"));
    ASSERT_TRUE(touch(prefix + QStringLiteral("/share/trevask/trevask.html")));
    EXPECT_EQ(LocateHelpFile(exe, dirs), prefix + QStringLiteral("/share/trevask/trevask.html"));
    ASSERT_TRUE(touch(prefix + QStringLiteral("/bin/trevask.html")));
    EXPECT_EQ(LocateHelpFile(exe, dirs), prefix + QStringLiteral("/bin/trevask.html"));
}

TEST_F(DialogTest, HelpButtonReportsAMissingHelpFileInTheHelpWindow)
{
    EXPECT_EQ(dlg->strHelpFile, HelpFileFor(QCoreApplication::applicationFilePath()));
    ASSERT_FALSE(QFileInfo::exists(dlg->strHelpFile)) << "no help beside the test executable";
    ClickControl(*dlg, 57670);
    HelpWindow* help = dlg->GetHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    const QString text = help->Browser()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Не найден файл справки"))) << text.toStdString();
    EXPECT_TRUE(text.contains(dlg->strHelpFile));
    EXPECT_TRUE(prompts.shown.empty()) << "the help window itself reports it";
    EXPECT_TRUE(dlg->GetDlgItem(57670)->isVisible());
}

TEST_F(DialogTest, HelpButtonShowsTheMainDialogsTopic)
{
    dlg->strHelpFile = QStringLiteral(TREVASK_HELP_SOURCE);
    ClickControl(*dlg, 57670);
    HelpWindow* help = dlg->GetHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->Browser()->source().fragment(), QStringLiteral("ctx-131174"));
    EXPECT_EQ(help->Browser()->source().toLocalFile(), QFileInfo(dlg->strHelpFile).absoluteFilePath());
    EXPECT_TRUE(help->Browser()->toHtml().contains(QStringLiteral("ctx-131174")))
        << "the help file has the topic of context 0x20066";
    EXPECT_TRUE(help->Browser()->toPlainText().contains(QStringLiteral("Синтезировать новый звуковой сигнал !")));
    // A second press reuses the window.
    ClickControl(*dlg, 57670);
    EXPECT_EQ(dlg->GetHelpWindow(), help);
    // The help goes with the dialog.
    QPointer<HelpWindow> alive(help);
    dlg.reset();
    EXPECT_TRUE(alive.isNull());
}

// F1 opens the main dialog's topic as "?" does, wherever the focus is in the dialog.
TEST_F(DialogTest, F1OpensTheMainDialogsTopic)
{
    dlg->strHelpFile = QStringLiteral(TREVASK_HELP_SOURCE);
    QWidget* factor = dlg->GetDlgItem(1031);
    factor->setFocus();
    QTest::keyClick(factor, Qt::Key_F1);
    HelpWindow* help = dlg->GetHelpWindow();
    ASSERT_NE(help, nullptr) << "F1 in the phase factor's field";
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->Browser()->source().fragment(), QStringLiteral("ctx-131174"));
    help->close();
    dlg->activateWindow();
    QWidget* open = dlg->GetDlgItem(1002);
    open->setFocus();
    QTest::keyClick(open, Qt::Key_F1);
    EXPECT_TRUE(help->isVisible()) << "F1 on a button";
}

// The help window on the screen: its wanted size where the screen has room, beside the dialog when
// it fits there; cut to the screen (frame and title bar included) where it has not, as at scale 2.
struct HelpPlaceCase {
    const char* name;
    QRect available, owner;
    QRect expected;
};

class HelpPlaceTest : public ::testing::TestWithParam<HelpPlaceCase> {};

TEST_P(HelpPlaceTest, WholeFrameOnTheScreen)
{
    const HelpPlaceCase& c = GetParam();
    const QMargins frame = kAssumedWindowFrame;
    const QRect r = PlaceHelpWindow(kHelpWindowSize, c.available, c.owner, frame);
    EXPECT_EQ(r, c.expected);
    EXPECT_TRUE(c.available.contains(r.marginsAdded(frame))) << "frame and title bar on the screen";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, HelpPlaceTest,
    ::testing::Values(
        // 1920x1080: room to the right of a 700-wide dialog at (100, 100).
        HelpPlaceCase{"Right", QRect(0, 0, 1920, 1040), QRect(100, 100, 700, 600), QRect(816, 100, 640, 520)},
        // 1366x768 with the dialog on the right: to its left.
        HelpPlaceCase{"Left", QRect(0, 0, 1366, 740), QRect(700, 40, 600, 600), QRect(44, 40, 640, 520)},
        // Scale 2 on 1600x1000: 800x500 device-independent pixels, less a panel: cut, over the dialog.
        HelpPlaceCase{"Scale2", QRect(0, 0, 800, 472), QRect(20, 30, 700, 440), QRect(50, 32, 640, 432)},
        // Scale 2 on 1366x768: lower than the wanted height; over the dialog, below the screen's top.
        HelpPlaceCase{"Scale2Small", QRect(0, 0, 683, 360), QRect(0, 0, 683, 360), QRect(21, 32, 640, 320)},
        // Narrower than the wanted width.
        HelpPlaceCase{"Narrow", QRect(0, 0, 600, 400), QRect(0, 0, 600, 400), QRect(8, 32, 584, 360)},
        // A second screen to the right of the first.
        HelpPlaceCase{"SecondScreen", QRect(1920, 0, 1280, 1024), QRect(2000, 100, 700, 600),
                      QRect(2030, 100, 640, 520)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the application's name and the Qt prompts --------------------------------------------------

TEST(AppName, IsTheExecutablesNameWithoutExtension)
{
    EXPECT_EQ(AppName(), QStringLiteral("app_test_about_help"));
}

struct BoxSeen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::CursorShape cursor = Qt::BitmapCursor;
    bool bSeen = false;
    int nWidth = 0;
};

void CloseNextMessageBox(BoxSeen& seen)
{
    WhenItAppears([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                  [&seen](QWidget* w) {
                      auto* box = static_cast<QMessageBox*>(w);
                      seen.bSeen = true;
                      seen.title = box->windowTitle();
                      seen.text = box->text();
                      seen.nWidth = box->width();
                      seen.icon = box->icon();
                      if (QApplication::overrideCursor())
                          seen.cursor = QApplication::overrideCursor()->shape();
                      box->button(QMessageBox::Ok)->click();
                  });
}

TEST(QtPromptsTest, MessageBoxesCarryTheAppNameAndTheIcon)
{
    QtPrompts prompts;
    BoxSeen plain;
    CloseNextMessageBox(plain);
    prompts.ShowMessage("Файл недостаточно хорош для его воспроизведения!", NoticeIcon::None);
    ASSERT_TRUE(plain.bSeen);
    EXPECT_EQ(plain.title, AppName());
    // The caption is not cut by a narrow box: the box is wider than the caption by the room a
    // title bar's icon and buttons take.
    EXPECT_GE(plain.nWidth, QFontMetrics(QApplication::font()).horizontalAdvance(AppName()) + 100);

    BoxSeen shortText;
    CloseNextMessageBox(shortText);
    prompts.ShowMessage("Введите число.", NoticeIcon::None);
    ASSERT_TRUE(shortText.bSeen);
    EXPECT_GE(shortText.nWidth, QFontMetrics(QApplication::font()).horizontalAdvance(AppName()) + 100);
    EXPECT_EQ(plain.text, QStringLiteral("Файл недостаточно хорош для его воспроизведения!"));
    EXPECT_EQ(plain.icon, QMessageBox::NoIcon);

    BoxSeen warning;
    CloseNextMessageBox(warning);
    prompts.BeginWaitCursor();
    prompts.ShowMessage("playback", NoticeIcon::Warning);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    prompts.EndWaitCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(warning.bSeen);
    EXPECT_EQ(warning.icon, QMessageBox::Warning);
    EXPECT_EQ(warning.cursor, Qt::ArrowCursor) << "a box under the wait cursor shows the arrow";
}

TEST(QtPromptsTest, TheSaveDialogConfirmsReplacingAFile)
{
    QtPrompts prompts;
    bool confirms = false;
    QString suffix, title;
    WhenItAppears([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
                  [&](QWidget* w) {
                      auto* dialog = static_cast<QFileDialog*>(w);
                      confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
                      suffix = dialog->defaultSuffix();
                      title = dialog->windowTitle();
                      dialog->reject();
                  });
    const QString answer = prompts.AskSavePath(nullptr, QStringLiteral("t"), kWavFilter,
                                               QStringLiteral("name"), QStringLiteral("wav"));
    EXPECT_TRUE(answer.isEmpty());
    EXPECT_TRUE(confirms);
    EXPECT_EQ(suffix, QStringLiteral("wav"));
    EXPECT_EQ(title, QStringLiteral("t"));
}

} // namespace
