// The dialog's use of the viewers beyond showing them: the viewer of the synthesised file (button
// 1032), the source viewers that follow their sliders while shown, and the linked cursors.
#include <QSlider>
#include <QTest>
#include <cstring>

#include "app/support_dialog.h"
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
    // Before any synthesis: an empty viewer with a bare caption.
    ClickControl(*dlg, 1032);
    EXPECT_TRUE(result->isVisible());
    EXPECT_FALSE(result->IsOpen());
    EXPECT_EQ(result->windowTitle(), kCaption);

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

    // The cursors are linked by frequency with file 1's viewer.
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
