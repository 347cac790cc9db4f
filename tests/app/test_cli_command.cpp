// The dialog and trevask-cli make one synthesis: for the same files, positions and settings they
// write the same bytes, and the command that the dialog's context menu copies makes that file.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/wait.h>

#include "app/support_dialog.h"
#include "app/synth_title.h"
#include "sound/analysed_wave.h"
#include "viewer/wave_spectrum.h"

namespace {

// Runs command with /bin/sh in folder cwd, with the built trevask-cli first on PATH; its status.
int RunShell(const QString& command, const QString& cwd)
{
    const std::string line = "cd '" + cwd.toStdString() + "' && PATH='" TREVASK_CLI_DIR "':\"$PATH\" LC_ALL=C " +
                             command.toStdString() + " >/dev/null";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Settings {
    const char* name;
    int nAmplId, nPhaseId, nSizeId, N;
    const char* factor; // typed into the edit; nullptr leaves it at 0
    bool bInvert;
    int nPos1, nPos2;
    // the same choices as trevask-cli options
    const char* ampl;
    const char* phase;
};
void PrintTo(const Settings& s, std::ostream* os) { *os << s.name; }

class DialogAndCliTest : public DialogTest, public ::testing::WithParamInterface<Settings> {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        WriteWav16(PathOf("long1.wav"), 22050, TestSignal(20000, 0.031, 0.27, 5));
        WriteWav16(PathOf("long2.wav"), 22050, TestSignal(30000, 0.19, 0.0123, 6));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("cli")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("copied")));
    }
    // Sets the dialog up as a user would.
    void Choose(const Settings& s)
    {
        OpenFile(1, PathOf("long1.wav"));
        OpenFile(2, PathOf("long2.wav"));
        ClickControl(*dlg, s.nAmplId);
        ClickControl(*dlg, s.nPhaseId);
        ClickControl(*dlg, s.nSizeId);
        if (s.factor) {
            // Pasted in one piece: typed, a lone "-" would first ask for a number.
            QLineEdit* edit = FactorEditOf(*dlg);
            edit->selectAll();
            edit->insert(QString::fromLatin1(s.factor));
        }
        if (s.bInvert)
            ClickControl(*dlg, 1030);
        dlg->Slider1->setValue(s.nPos1);
        dlg->Slider2->setValue(s.nPos2);
        ASSERT_TRUE(prompts.shown.empty());
    }
};

TEST_P(DialogAndCliTest, BothWriteTheSameBytesAndTheCopiedCommandMakesThem)
{
    const Settings& s = GetParam();
    Choose(s);
    const QString fromDialog = PathOf("dialog.wav");
    prompts.saveAnswers.push_back(fromDialog);
    ClickControl(*dlg, 1020);
    ASSERT_TRUE(prompts.shown.empty()) << prompts.shown[0].text;
    const std::vector<uint8_t> written = ReadAllBytes(fromDialog);
    ASSERT_EQ(written.size(), 44u + 2u * s.N);

    // trevask-cli with the same settings, spelt out.
    QString command = QStringLiteral("trevask-cli synth '%1@%2' '%3@%4' --n %5 --ampl %6 --phase %7 -o cli.wav")
                          .arg(PathOf("long1.wav")).arg(s.nPos1).arg(PathOf("long2.wav")).arg(s.nPos2)
                          .arg(s.N).arg(QString::fromLatin1(s.ampl), QString::fromLatin1(s.phase));
    if (s.factor)
        command += QStringLiteral(" --k '%1'").arg(QString::fromLatin1(s.factor));
    if (s.bInvert)
        command += QStringLiteral(" --invert");
    ASSERT_EQ(RunShell(command, PathOf("cli")), 0) << command.toStdString();
    EXPECT_EQ(ReadAllBytes(PathOf("cli/cli.wav")), written) << command.toStdString();

    // The command the context menu copies, run as pasted (from another folder), makes the file the
    // dialog saved, at the path it was saved to.
    const QString copied = dlg->SynthCommandLine();
    EXPECT_TRUE(copied.contains(fromDialog)) << copied.toStdString();
    ASSERT_TRUE(QFile::remove(fromDialog));
    ASSERT_EQ(RunShell(copied, PathOf("copied")), 0) << copied.toStdString();
    EXPECT_TRUE(QDir(PathOf("copied")).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(ReadAllBytes(fromDialog), written) << copied.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DialogAndCliTest,
    ::testing::Values(Settings{"Ampl1Phase2", 1004, 1007, 1024, 1024, nullptr, false, 1000, 20000, "1", "2"},
                      Settings{"Ampl2Phase1KInvert", 1005, 1006, 1018, 4096, "0.1", true, 0, 29000, "2", "1"},
                      Settings{"FlatZero", 1014, 1015, 1026, 64, nullptr, false, 0, 0, "flat", "zero"},
                      Settings{"FlatPhase2OddK", 1014, 1007, 1025, 256, "-1.37e-1", false, 19990, 5, "flat", "2"},
                      Settings{"Ampl2ZeroInvert", 1005, 1015, 1016, 65536, "3", true, 17, 100, "2", "zero"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, AfterASynthesisEachViewerShowsItsOwnFilesSpectrum)
{
    OpenFile(1, PathOf("one.wav"));
    OpenFile(2, PathOf("two.wav"));
    ClickControl(*dlg, 1014); // flat amplitude: the mixing writes 32765 into an amplitude array
    ClickControl(*dlg, 1015); // zero phase: and 0 into a phase array
    ClickControl(*dlg, 1025); // N = 256
    TypeIntoFactor(QStringLiteral("0.5"));
    ClickControl(*dlg, 1030);
    dlg->Slider1->setValue(30);
    dlg->Slider2->setValue(40);
    prompts.saveAnswers.push_back(PathOf("out.wav"));
    ClickControl(*dlg, 1020);
    ASSERT_TRUE(prompts.shown.empty());
    for (int n : {1, 2}) {
        CAnalysedWave own(&TestEngine());
        ASSERT_TRUE(own.Open(PathOf(n == 1 ? "one.wav" : "two.wav").toStdString()));
        own.ComputeSpectrum(n == 1 ? 30 : 40);
        const CWaveSpectrum* viewer = n == 1 ? dlg->pSpectrum1 : dlg->pSpectrum2;
        EXPECT_EQ(std::memcmp(viewer->Wave.Spectrum, own.Spectrum, sizeof(SpectrumBin) * 128), 0) << "viewer " << n;
        EXPECT_EQ(viewer->Wave.fMaxAmplitude, own.fMaxAmplitude);
    }
}

// Opens the dialog's context menu and chooses the item whose text is itemText; the items seen.
QStringList ChooseFromContextMenu(CTrevaskDlg& dlg, const QString& itemText, bool& bEnabled)
{
    QStringList items;
    bool found = false;
    std::function<void(int)> look = [&](int nTries) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            if (nTries > 0)
                QTimer::singleShot(10, [&look, nTries] { look(nTries - 1); });
            return;
        }
        for (QAction* a : menu->actions()) {
            items << a->text();
            if (a->text() == itemText) {
                bEnabled = a->isEnabled();
                found = true;
                if (a->isEnabled())
                    menu->setActiveAction(a);
            }
        }
        if (found && bEnabled)
            QTest::keyClick(menu, Qt::Key_Return);
        else
            menu->close();
    };
    QTimer::singleShot(0, [&look] { look(200); });
    const QPoint local(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, dlg.mapToGlobal(local));
    QApplication::sendEvent(&dlg, &event);
    QTest::qWait(20);
    return items;
}

TEST_F(DialogTest, TheContextMenuCopiesTheCommandOnceBothFilesAreOpen)
{
    const QString item = QStringLiteral("Копировать команду trevask-cli");
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    bool bEnabled = true;
    ChooseFromContextMenu(*dlg, item, bEnabled);
    EXPECT_FALSE(bEnabled) << "no command without both files";
    EXPECT_TRUE(dlg->SynthCommandLine().isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    OpenFile(1, PathOf("one.wav"));
    OpenFile(2, PathOf("two.wav"));
    ClickControl(*dlg, 1005);
    ClickControl(*dlg, 1015);
    ClickControl(*dlg, 1026);
    dlg->Slider2->setValue(12);
    const QStringList items = ChooseFromContextMenu(*dlg, item, bEnabled);
    EXPECT_TRUE(bEnabled);
    EXPECT_EQ(items.mid(0, 2), (QStringList{QStringLiteral("&О программе Trevask..."), item}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("trevask-cli synth %1@0 %2@12 --n 64 --ampl 2 --phase zero -o two_Ampl__Without_Phaze.wav")
                  .arg(PathOf("one.wav"), PathOf("two.wav")));
}

// The command names the path a synthesis saved to, and is not offered where no synthesis could
// run (files of different rates) or after a synthesis that wrote nothing.
TEST_F(DialogTest, TheCopiedCommandNamesTheSavedPathAndOnlyARunnableSynthesis)
{
    const QString item = QStringLiteral("Копировать команду trevask-cli");
    bool bEnabled = true;
    OpenFile(1, PathOf("one.wav"));
    OpenFile(2, PathOf("rate.wav")); // 11025 Hz beside 8000 Hz
    ChooseFromContextMenu(*dlg, item, bEnabled);
    EXPECT_FALSE(bEnabled) << "the files' rates differ";
    EXPECT_TRUE(dlg->SynthCommandLine().isEmpty());

    OpenFile(2, PathOf("two.wav"));
    ClickControl(*dlg, 1026);
    EXPECT_TRUE(dlg->SynthCommandLine().endsWith(QStringLiteral(" -o one_Ampl__one_Phaze.wav")))
        << dlg->SynthCommandLine().toStdString();
    const QString saved = PathOf("my result.wav");
    prompts.saveAnswers.push_back(saved);
    ClickControl(*dlg, 1020);
    ASSERT_TRUE(prompts.shown.empty());
    ChooseFromContextMenu(*dlg, item, bEnabled);
    EXPECT_TRUE(bEnabled);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(QStringLiteral(" -o '") + saved + QLatin1Char('\'')))
        << QGuiApplication::clipboard()->text().toStdString();

    // A save into a folder that does not exist writes nothing and leaves the earlier result in
    // place: the command still names the file that was written, not the one that was not.
    prompts.saveAnswers.push_back(PathOf("missing/x.wav"));
    ClickControl(*dlg, 1020);
    EXPECT_TRUE(dlg->SynthCommandLine().endsWith(QStringLiteral(" -o '") + saved + QLatin1Char('\'')))
        << dlg->SynthCommandLine().toStdString();
    EXPECT_FALSE(dlg->SynthCommandLine().contains(QStringLiteral("missing")));
}

} // namespace
