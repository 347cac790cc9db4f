// The dialog's use of the viewers beyond showing them: the viewer of the synthesised file (button
// 1032), the source viewers that follow their sliders while shown, and the linked cursors.
#include <QApplication>
#include <QCoreApplication>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstring>
#include <utility>

#include "app/dlg_ids.h"
#include "app/support_dialog.h"
#include "core/messages.h"
#include "sound/analysed_wave.h"
#include "viewer/spectrogram_window.h"
#include "viewer/wave_spectrum.h"

namespace {

const QString kCaption = QStringLiteral("Спектр (амплитудный или фазовый) сигнала - ");

class DialogViewersTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        TestEngine().nSize = 64;
        ClickControl(*dlg, 1026); // N = 64: the fixture files are a few hundred frames long
    }
    void TearDown() override
    {
        TestEngine().nSize = 65536;
        DialogTest::TearDown();
    }
    void OpenBoth()
    {
        OpenFile(1, PathOf("one.wav"));
        OpenFile(2, PathOf("two.wav"));
        ASSERT_TRUE(prompts.shown.empty());
    }
    // The spectrum of the N-frame window at nPos of the file at path, analysed on its own.
    static bool HoldsSpectrumOf(const CWaveSpectrum& viewer, const QString& path, int nPos)
    {
        CAnalysedWave direct(&TestEngine());
        if (!direct.Open(path.toStdString()))
            return false;
        direct.ComputeSpectrum(nPos);
        const int H = TestEngine().nSize / 2;
        return std::memcmp(direct.Spectrum, viewer.Wave.Spectrum, H * sizeof(SpectrumBin)) == 0 &&
               direct.fMaxAmplitude == viewer.Wave.fMaxAmplitude;
    }
};

TEST_F(DialogViewersTest, ResultButtonShowsTheSpectrumOfTheWrittenFile)
{
    OpenBoth();
    CWaveSpectrum* result = dlg->pSynthSpectrum;
    ASSERT_NE(result, nullptr);
    // Before any synthesis: an empty viewer whose caption names no file, as the path line says.
    ClickControl(*dlg, 1032);
    EXPECT_TRUE(result->isVisible());
    EXPECT_FALSE(result->IsOpen());
    EXPECT_EQ(result->windowTitle(), kCaption + NoFileNameText());

    const QString out = PathOf("result.wav");
    prompts.saveAnswers.push_back(out);
    ClickControl(*dlg, 1020);
    ASSERT_TRUE(dlg->SynthWave.IsOpen());
    // The shown viewer followed the new file at once.
    EXPECT_TRUE(result->IsOpen());
    EXPECT_EQ(result->windowTitle(), kCaption + QStringLiteral("result"));
    EXPECT_TRUE(HoldsSpectrumOf(*result, out, 0));

    // A second synthesis with other settings writes another file; the viewer shows that one.
    ClickControl(*dlg, 1007); // phase from the second file
    const QString out2 = PathOf("result2.wav");
    prompts.saveAnswers.push_back(out2);
    ClickControl(*dlg, 1020);
    EXPECT_EQ(result->GetPath(), out2.toStdString());
    EXPECT_TRUE(HoldsSpectrumOf(*result, out2, 0));

    // Hidden and shown again by its button: the same file's spectrum.
    result->close();
    ClickControl(*dlg, 1032);
    EXPECT_TRUE(result->isVisible());
    EXPECT_TRUE(HoldsSpectrumOf(*result, out2, 0));
    EXPECT_TRUE(prompts.shown.empty());
}

// After a synthesis that was given a file but wrote none because the sample rates differ (the path
// line then names the new file), the result viewer says so instead of showing the earlier result
// as the new, under a title that names no file. A file that could not even be created leaves the
// path line, and so the viewer, with the earlier result, under its name.
TEST_F(DialogViewersTest, AfterAFailedSaveTheResultViewerSaysNoFileWasWritten)
{
    OpenBoth();
    CWaveSpectrum* result = dlg->pSynthSpectrum;
    ClickControl(*dlg, 1032);
    prompts.saveAnswers.push_back(PathOf("first.wav"));
    ClickControl(*dlg, 1020);
    ASSERT_TRUE(HoldsSpectrumOf(*result, PathOf("first.wav"), 0));
    ASSERT_TRUE(prompts.shown.empty());

    const std::string notWritten = Text(Msg::ResultNotWritten);
    auto expectNothingWritten = [&](const char* why) {
        EXPECT_TRUE(result->IsCleared()) << why;
        EXPECT_EQ(result->PlaceholderText().toStdString(), notWritten) << why;
        EXPECT_TRUE(result->ReadoutText().isEmpty()) << why;
        EXPECT_EQ(result->windowTitle(), kCaption + NoFileNameText()) << why;
    };
    prompts.saveAnswers.push_back(PathOf("missing/folder/second.wav"));
    ClickControl(*dlg, 1020);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_FALSE(result->IsCleared()) << "a file not created: the earlier result stays";
    EXPECT_TRUE(HoldsSpectrumOf(*result, PathOf("first.wav"), 0));
    EXPECT_EQ(result->windowTitle(), kCaption + QStringLiteral("first"));

    OpenFile(2, PathOf("rate.wav"));
    prompts.saveAnswers.push_back(PathOf("third.wav"));
    ClickControl(*dlg, 1020);
    ASSERT_EQ(prompts.shown.size(), 2u);
    expectNothingWritten("rates that differ");
    // Hidden and shown again: still so.
    result->close();
    ClickControl(*dlg, 1032);
    expectNothingWritten("shown again");

    // A synthesis that writes its file shows it again.
    OpenFile(2, PathOf("two.wav"));
    prompts.saveAnswers.push_back(PathOf("fourth.wav"));
    ClickControl(*dlg, 1020);
    EXPECT_EQ(prompts.shown.size(), 2u);
    EXPECT_FALSE(result->IsCleared());
    EXPECT_TRUE(result->PlaceholderText().isEmpty());
    EXPECT_TRUE(HoldsSpectrumOf(*result, PathOf("fourth.wav"), 0));
    EXPECT_EQ(result->windowTitle(), kCaption + QStringLiteral("fourth"));
}

// "Show spectrum" brings a minimised viewer back (as it was before: normal or maximised), for the
// files' viewers and the result's.
TEST_F(DialogViewersTest, ShowSpectrumRestoresAMinimisedViewer)
{
    OpenBoth();
    prompts.saveAnswers.push_back(PathOf("result.wav"));
    ClickControl(*dlg, 1020);
    ASSERT_TRUE(prompts.shown.empty());
    for (const auto& [nButton, viewer] : {std::pair{1010, dlg->pSpectrum1}, std::pair{1011, dlg->pSpectrum2},
                                          std::pair{1032, dlg->pSynthSpectrum}}) {
        for (const bool bMaximised : {false, true}) {
            ClickControl(*dlg, nButton);
            ASSERT_TRUE(viewer->isVisible());
            viewer->setWindowState(bMaximised ? Qt::WindowMaximized : Qt::WindowNoState);
            viewer->setWindowState(viewer->windowState() | Qt::WindowMinimized);
            ASSERT_TRUE(viewer->isMinimized());
            ClickControl(*dlg, nButton);
            EXPECT_FALSE(viewer->isMinimized()) << nButton;
            EXPECT_TRUE(viewer->isVisible()) << nButton;
            EXPECT_EQ(viewer->isMaximized(), bMaximised) << nButton;
            viewer->setWindowState(Qt::WindowNoState);
        }
    }
}

TEST_F(DialogViewersTest, AShownViewerFollowsItsSliderAndAHiddenOneDoesNot)
{
    OpenBoth();
    ClickControl(*dlg, 1010); // shows viewer 1
    ASSERT_TRUE(dlg->pSpectrum1->isVisible());
    dlg->Slider1->setFocus();
    QTest::keyClick(dlg->Slider1, Qt::Key_Right); // the line step of N = 64 is 4 frames
    QTest::keyClick(dlg->Slider1, Qt::Key_Right);
    ASSERT_EQ(dlg->Slider1->value(), 8);
    EXPECT_TRUE(QTest::qWaitFor([&] { return HoldsSpectrumOf(*dlg->pSpectrum1, PathOf("one.wav"), 8); }, 2000));

    // Viewer 2 is hidden: its slider moves without an analysis.
    dlg->pSpectrum2->ComputeSpectrum(0);
    QTest::keyClick(dlg->Slider2, Qt::Key_PageUp);
    QTest::qWait(50);
    EXPECT_NE(dlg->Slider2->value(), 0);
    EXPECT_TRUE(HoldsSpectrumOf(*dlg->pSpectrum2, PathOf("two.wav"), 0));
    EXPECT_TRUE(prompts.shown.empty());
}

// Every way of opening (button, recent list, drop) ends in the same steps.
TEST_F(DialogViewersTest, AShownViewerShowsEachNewlyOpenedFileAtOnce)
{
    OpenBoth();
    dlg->Slider1->setValue(40);
    ClickControl(*dlg, 1010);
    ASSERT_TRUE(HoldsSpectrumOf(*dlg->pSpectrum1, PathOf("one.wav"), 40));

    // Another file of another rate into the shown viewer's slot: its spectrum at the slider's new
    // position (0), its title, and a cursor read at the new file's rate.
    OpenFile(1, PathOf("rate.wav"));
    ASSERT_TRUE(prompts.shown.empty());
    EXPECT_EQ(dlg->pSpectrum1->windowTitle().toStdString(), (kCaption + QStringLiteral("rate")).toStdString());
    EXPECT_TRUE(HoldsSpectrumOf(*dlg->pSpectrum1, PathOf("rate.wav"), 0));
    dlg->pSpectrum1->SetCursorBin(5, false);
    EXPECT_DOUBLE_EQ(dlg->pSpectrum1->CursorFrequency(), 5 * 11025.0 / 64);

    // Back to the first file (a drop and the recent list open through the same steps).
    dlg->Slider1->setValue(40);
    OpenFile(1, PathOf("one.wav"));
    EXPECT_EQ(dlg->pSpectrum1->windowTitle().toStdString(), (kCaption + QStringLiteral("one")).toStdString());
    EXPECT_TRUE(HoldsSpectrumOf(*dlg->pSpectrum1, PathOf("one.wav"), 0));
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(DialogViewersTest, AHiddenViewerKeepsNothingOfTheFileBeforeANewOne)
{
    OpenBoth();
    dlg->pSpectrum2->ComputeSpectrum(0); // hidden, but analysed (as an FFT size change does)
    ASSERT_TRUE(HoldsSpectrumOf(*dlg->pSpectrum2, PathOf("two.wav"), 0));
    OpenFile(2, PathOf("rate.wav"));
    EXPECT_FALSE(dlg->pSpectrum2->isVisible()) << "opening does not show a hidden viewer";
    EXPECT_TRUE(dlg->pSpectrum2->IsCleared()) << "the earlier file's spectrum is gone";
    EXPECT_TRUE(dlg->pSpectrum2->ReadoutText().isEmpty());
    ClickControl(*dlg, 1011);
    EXPECT_FALSE(dlg->pSpectrum2->IsCleared());
    EXPECT_TRUE(HoldsSpectrumOf(*dlg->pSpectrum2, PathOf("rate.wav"), 0));
    EXPECT_EQ(dlg->pSpectrum2->windowTitle(), kCaption + QStringLiteral("rate"));
}

// While the dialog runs as the program runs it (modally), a shown viewer still takes the mouse,
// and the dialog can be raised above it (the viewer is not held above its owner).
TEST_F(DialogViewersTest, ViewersTakeInputWhileTheDialogRunsAndDoNotStayAboveIt)
{
    OpenBoth();
    int nCursorBin = -2;
    QTimer::singleShot(0, dlg.get(), [&] {
        ClickControl(*dlg, 1010);
        CWaveSpectrum* viewer = dlg->pSpectrum1;
        if (QTest::qWaitForWindowExposed(viewer)) {
            const QRect plot = viewer->PlotRect();
            // Straight to the viewer's window, as the window system would send it; a window
            // that the modal dialog blocks drops it.
            QTest::mouseMove(viewer->windowHandle(), QPoint(plot.left() + plot.width() / 3, plot.center().y()));
            QCoreApplication::processEvents();
            nCursorBin = viewer->CursorBin();
        }
        dlg->reject();
    });
    dlg->exec();
    EXPECT_GE(nCursorBin, 0) << "the mouse reached the viewer";
    ASSERT_NE(dlg->pSpectrum1->windowHandle(), nullptr);
    EXPECT_EQ(dlg->pSpectrum1->windowHandle()->transientParent(), nullptr);
}

// The strip the viewers may cover where the screen has no room beside the dialog holds the
// synthesised file's box and nothing of the boxes above it (files, sliders, N, phase factor).
TEST_F(DialogViewersTest, TheCoverableStripHoldsOnlyTheSynthesisedFilesBox)
{
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    const int nStrip = dlg->CoverableBottom();
    ASSERT_GT(nStrip, 0);
    const int nTop = dlg->frameGeometry().bottom() + 1 - nStrip;
    auto globalRect = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    for (int nId : {IDC_SYNTH, IDC_PLAYSYNTH, IDC_SHOWSYNTH, IDC_SYNTHPATH})
        EXPECT_GE(globalRect(dlg->GetDlgItem(nId)).top(), nTop) << "control " << nId << " lies in the strip";
    for (int nId : {IDC_OPEN1, IDC_OPEN2, IDC_PLAY1, IDC_PLAY2, IDC_SHOW1, IDC_SHOW2, IDC_SLIDER1, IDC_SLIDER2,
                    IDC_AMPL0, IDC_PHASE0, IDC_N64, IDC_N65536, IDC_FACTOR, IDC_INVERT})
        EXPECT_LT(globalRect(dlg->GetDlgItem(nId)).bottom(), nTop) << "control " << nId << " stays out of the strip";
}

TEST_F(DialogViewersTest, CursorsOfTheViewersAreLinked)
{
    OpenBoth();
    ClickControl(*dlg, 1010);
    ClickControl(*dlg, 1011);
    CWaveSpectrum* one = dlg->pSpectrum1;
    const QRect plot = one->PlotRect();
    one->MoveCursorToX(plot.left() + plot.width() / 4); // both files at 8000 Hz and one N
    ASSERT_GE(one->CursorBin(), 0);
    EXPECT_EQ(dlg->pSpectrum2->CursorBin(), one->CursorBin());
}

} // namespace

namespace {

TEST_F(DialogViewersTest, ASpectrogramWindowFollowsItsFileAndMovesItsSlider)
{
    OpenBoth();
    dlg->ShowSpectrogram(1);
    SpectrogramWindow* window = dlg->GetSpectrogram(1);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("one"))) << window->windowTitle().toStdString();

    // A click in it moves file 1's slider, as the overview's does.
    emit window->PositionChosen(123);
    EXPECT_EQ(dlg->Slider1->value(), 123);
    EXPECT_EQ(dlg->Slider2->value(), 0);

    // The cursors are linked by frequency with file 1's viewer (shown: it holds a spectrum).
    ClickControl(*dlg, 1010);
    emit window->cursorMoved(1000.0);
    EXPECT_NEAR(dlg->pSpectrum1->CursorFrequency(), 1000.0, 8000.0 / 64);
    dlg->pSpectrum1->SetCursorBin(5);
    EXPECT_DOUBLE_EQ(window->CursorLineFrequency(), dlg->pSpectrum1->CursorFrequency());

    // Another file opened into slot 1 replaces the picture's file.
    OpenFile(1, PathOf("two.wav"));
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("two"))) << window->windowTitle().toStdString();
    // The same window again, not a second one.
    dlg->ShowSpectrogram(1);
    EXPECT_EQ(dlg->GetSpectrogram(1), window);
    EXPECT_EQ(dlg->GetSpectrogram(2), nullptr);
}

} // namespace
