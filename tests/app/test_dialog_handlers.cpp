// The main dialog's commands driven through its controls: FFT sizes and slider steps, sources,
// opening files, showing spectra, playing, the phase options and the number field, Esc and Enter.
#include <cstring>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

#include "app/path_label.h"
#include "sound/analysed_wave.h"
#include "app/support_dialog.h"
#include "viewer/wave_spectrum.h"

namespace {

// Each expected text is compared whole with what the scripted prompts record, so it must match the
// dialog's message exactly, character for character.
const std::string kNotPlayable = "Файл недостаточно хорош для его воспроизведения!";
const std::string kAskNumber = "Введите число.";
// A viewer's window title is this prefix followed by the file's title; with no file open the title
// is the prefix alone.
const QString kCaptionPrefix = QStringLiteral("Спектр (амплитудный или фазовый) сигнала - ");

// Bins 0 .. N/2-1 of a viewer equal those of an independent analysis of the same file at nPos.
void ExpectSpectrumOf(const CWaveSpectrum& viewer, const QString& path, int nPos)
{
    // The reference analysis uses the same engine as the dialog, so it computes with the same
    // nSize. If the open fails, the ASSERT returns from this helper only, and the calling test
    // goes on with a recorded failure.
    CAnalysedWave reference(&TestEngine());
    ASSERT_TRUE(reference.Open(path.toStdString()));
    reference.ComputeSpectrum(nPos);
    // Only the first N/2 bins are compared; for N = 256 that is 128 SpectrumBin records. memcmp
    // compares raw bytes, so the two spectra must agree bit for bit, not just within a tolerance.
    const size_t bytes = sizeof(SpectrumBin) * static_cast<size_t>(TestEngine().nSize / 2);
    EXPECT_EQ(std::memcmp(viewer.Wave.Spectrum, reference.Spectrum, bytes), 0)
        << "viewer spectrum differs from the analysis at " << nPos;
}

// True only when every bin still holds amplitude 1e-30f and phase 0. The tests use this as the
// mark of a viewer into which nothing has been computed.
bool HoldsInitialSpectrum(const CWaveSpectrum& viewer)
{
    // The loop runs over kSpectrumBins rather than nSize/2, so the result does not depend on which
    // FFT size was chosen before the call.
    for (int i = 0; i < kSpectrumBins; ++i)
        if (viewer.Wave.Spectrum[i].fAmplitude != 1e-30f || viewer.Wave.Spectrum[i].fPhase != 0.0f)
            return false;
    return true;
}

// ---- FFT size ---------------------------------------------------------------------------------

struct SizeCase {
    // nId is the radio button's control id, and N is the FFT size that button must set.
    int nId;
    int N;
};

// Each SizeCase runs in its own fixture instance, so a size chosen in one case does not carry over
// into the next.
class FFTSizeTest : public DialogTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FFTSizeTest, SetsNAndTheSliderStepsAndDisablesPlay)
{
    const SizeCase& c = GetParam();
    // 65536 is the start size (see the test of unset steps), so clicking its button first would
    // change nothing. Switching to 64 first makes the click's effect visible.
    if (c.N == 65536)
        ClickControl(*dlg, 1026); // start from another size so the click changes something
    // Play (1021) is enabled by hand so the test can see the size click disable it again.
    dlg->GetDlgItem(1021)->setEnabled(true); // as after a synthesis
    ClickControl(*dlg, c.nId);
    EXPECT_EQ(TestEngine().nSize, c.N);
    // Both steps are derived from N. For N = 1024 the arrow step is 1024/16 = 64 and the page step
    // is 1024/2 = 512.
    EXPECT_EQ(dlg->Slider1->singleStep(), c.N / 16);
    EXPECT_EQ(dlg->Slider2->pageStep(), c.N / 2);
    // The other two steps take the same values, so that either slider moves visibly.
    EXPECT_EQ(dlg->Slider1->pageStep(), c.N / 2);
    EXPECT_EQ(dlg->Slider2->singleStep(), c.N / 16);
    EXPECT_FALSE(dlg->GetDlgItem(1021)->isEnabled());
    EXPECT_TRUE(ButtonOf(*dlg, c.nId)->isChecked());
    // No file open: nothing is computed.
    EXPECT_TRUE(HoldsInitialSpectrum(*dlg->pSpectrum1));
    EXPECT_TRUE(HoldsInitialSpectrum(*dlg->pSpectrum2));
    // Changing the size with no file open shows no message.
    EXPECT_TRUE(prompts.shown.empty());
}

// Test names come from N, e.g. ".../4096". Each id is paired with the size its button sets: 1026
// gives 64 and 1016 gives 65536.
INSTANTIATE_TEST_SUITE_P(Sizes, FFTSizeTest,
                         ::testing::Values(SizeCase{1026, 64}, SizeCase{1025, 256},
                                           SizeCase{1024, 1024}, SizeCase{1018, 4096},
                                           SizeCase{1017, 16384}, SizeCase{1016, 65536}),
                         [](const auto& info) { return std::to_string(info.param.N); });

TEST_F(DialogTest, FFTSizeRecomputesBothSpectraAtTheirSliderPositions)
{
    OpenFile(1, PathOf("one.wav"));
    OpenFile(2, PathOf("two.wav"));
    // The positions are set directly, without opening anything. The recompute must use these
    // positions, 37 and 120, together with the new N = 256.
    dlg->Slider1->setValue(37);
    dlg->Slider2->setValue(120);
    ClickControl(*dlg, 1025);
    ASSERT_EQ(TestEngine().nSize, 256);
    ExpectSpectrumOf(*dlg->pSpectrum1, PathOf("one.wav"), 37);
    ExpectSpectrumOf(*dlg->pSpectrum2, PathOf("two.wav"), 120);
    // Recomputing fills both viewers but leaves them hidden.
    EXPECT_FALSE(dlg->pSpectrum1->isVisible()) << "computing does not show a viewer";
    EXPECT_FALSE(dlg->pSpectrum2->isVisible());
}

TEST_F(DialogTest, SliderKeysMoveByTheChosenSteps)
{
    OpenFile(1, PathOf("one.wav"));
    OpenFile(2, PathOf("two.wav"));
    // With N = 64 the arrow step is 64/16 = 4 and the page step is 64/2 = 32. So Right moves 0 to
    // 4, PageUp moves 0 to 32, and each key then adds to the other key's move.
    ClickControl(*dlg, 1026); // N = 64
    QTest::keyClick(dlg->Slider1, Qt::Key_Right);
    EXPECT_EQ(dlg->Slider1->value(), 4);
    QTest::keyClick(dlg->Slider2, Qt::Key_PageUp);
    EXPECT_EQ(dlg->Slider2->value(), 32);
    QTest::keyClick(dlg->Slider1, Qt::Key_PageUp);
    EXPECT_EQ(dlg->Slider1->value(), 4 + 32);
    QTest::keyClick(dlg->Slider2, Qt::Key_Right);
    EXPECT_EQ(dlg->Slider2->value(), 32 + 4);
    // Moving the sliders by keys leaves play disabled, as the size click left it.
    EXPECT_FALSE(dlg->GetDlgItem(1021)->isEnabled());
}

// No size button has been clicked yet, so the steps are those set when the dialog was built. They
// equal the steps of the start size: page 65536/2 = 32768 and arrow 65536/16 = 4096.
TEST_F(DialogTest, BeforeASizeIsChosenTheUnsetStepsFollowTheStartSize)
{
    EXPECT_EQ(dlg->Slider1->pageStep(), 65536 / 2);
    EXPECT_EQ(dlg->Slider2->singleStep(), 65536 / 16);
}

// One notch of the wheel moves a slider by its arrow step; finer wheels add up to a notch.
TEST_F(DialogTest, TheWheelMovesASliderByItsArrowStep)
{
    OpenFile(1, PathOf("one.wav"));
    ClickControl(*dlg, 1026); // N = 64: arrow step 4
    dlg->Slider1->setValue(100);
    // Sends a synthetic vertical wheel event to the centre of Slider1. Qt measures angle in
    // eighths of a degree, so 120 is one standard notch.
    auto wheel = [&](int angle) {
        const QPointF at(dlg->Slider1->width() / 2.0, dlg->Slider1->height() / 2.0);
        QWheelEvent event(at, dlg->Slider1->mapToGlobal(at), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(dlg->Slider1, &event);
    };
    // One notch up moves by the arrow step: 100 to 104.
    wheel(120);
    EXPECT_EQ(dlg->Slider1->value(), 104);
    // Two notches down: 104 - 2 × 4 = 96.
    wheel(-240);
    EXPECT_EQ(dlg->Slider1->value(), 96);
    wheel(60);
    EXPECT_EQ(dlg->Slider1->value(), 96) << "half a notch is not yet a step";
    // The second half notch adds to the first one, completing a whole notch: 96 to 100.
    wheel(60);
    EXPECT_EQ(dlg->Slider1->value(), 100);
}

// ---- sources ----------------------------------------------------------------------------------

struct SourceCase {
    // nId is the radio button's id, and nValue is the source value the button must store.
    int nId;
    bool bAmplitude; // which member the button sets
    int nValue;
};

class SourceTest : public DialogTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(SourceTest, SetsItsSourceAndDisablesPlayOnly)
{
    const SourceCase& c = GetParam();
    dlg->GetDlgItem(1021)->setEnabled(true);
    dlg->nAmplSource = 7; // values no button gives, to see which member the click sets
    dlg->nPhaseSource = 9;
    ClickControl(*dlg, c.nId);
    // The member the button sets must get nValue. The next check requires the other member to keep
    // its planted value: 9 for phase, 7 for amplitude.
    EXPECT_EQ(c.bAmplitude ? dlg->nAmplSource : dlg->nPhaseSource, c.nValue);
    EXPECT_EQ(c.bAmplitude ? dlg->nPhaseSource : dlg->nAmplSource, c.bAmplitude ? 9 : 7);
    EXPECT_FALSE(dlg->GetDlgItem(1021)->isEnabled());
    // A source click leaves the FFT size at its start value.
    EXPECT_EQ(TestEngine().nSize, 65536);
    // The rows are the amplitude group and the phase group. Only the clicked button may be checked
    // within its own group.
    const int group[2][3] = {{1004, 1005, 1014}, {1006, 1007, 1015}};
    for (int nId : group[c.bAmplitude ? 0 : 1])
        EXPECT_EQ(ButtonOf(*dlg, nId)->isChecked(), nId == c.nId) << nId;
    // Size button 1016 (65536) stays checked, so a source click does not disturb the size group.
    EXPECT_TRUE(ButtonOf(*dlg, 1016)->isChecked());
    EXPECT_TRUE(prompts.shown.empty());
}

// 1004, 1005 and 1014 set the amplitude source to 1, 2 and 0. 1006, 1007 and 1015 set the phase
// source to 1, 2 and 0.
INSTANTIATE_TEST_SUITE_P(Buttons, SourceTest,
                         ::testing::Values(SourceCase{1004, true, 1}, SourceCase{1005, true, 2},
                                           SourceCase{1014, true, 0}, SourceCase{1006, false, 1},
                                           SourceCase{1007, false, 2},
                                           SourceCase{1015, false, 0}),
                         [](const auto& info) { return std::to_string(info.param.nId); });

// ---- opening files ----------------------------------------------------------------------------

struct FileSide {
    // nFile picks side 1 or 2. nPathId is the id of that side's path label, which PathLine reads.
    int nFile;
    int nOpenId, nPathId, nSliderId;
};

class OpenTest : public DialogTest, public ::testing::WithParamInterface<FileSide> {
protected:
    // These accessors return the chosen side's members, so one test body serves both files. Path
    // and Title return references into the dialog itself.
    QString& Path() { return GetParam().nFile == 1 ? dlg->strPath1 : dlg->strPath2; }
    QString& Title() { return GetParam().nFile == 1 ? dlg->strTitle1 : dlg->strTitle2; }
    QSlider* Slider() { return GetParam().nFile == 1 ? dlg->Slider1 : dlg->Slider2; }
    CWaveSpectrum* Viewer() { return GetParam().nFile == 1 ? dlg->pSpectrum1 : dlg->pSpectrum2; }
    QLabel* PathLine() { return LabelOf(*dlg, GetParam().nPathId); }
};

TEST_P(OpenTest, OpensTheChosenFile)
{
    // Play is enabled beforehand so the test can see that opening a file disables it.
    dlg->GetDlgItem(1021)->setEnabled(true);
    const QString path = PathOf("one.wav");
    OpenFile(GetParam().nFile, path);
    // Exactly one open request must be recorded, and its caption and filter are compared with the
    // full strings.
    ASSERT_EQ(prompts.openRequests.size(), 1u);
    EXPECT_EQ(prompts.openRequests[0].title, QStringLiteral("С каким звуковым файлом будем работать?"));
    EXPECT_EQ(prompts.openRequests[0].filter,
              QStringLiteral("Звуковые файлы (*.wav *.flac *.ogg *.oga *.opus *.mp3 *.aif *.aiff *.aifc *.caf *.w64 *.rf64 *.au *.snd);;WAV файлы (*.wav);;FLAC (*.flac);;Ogg Vorbis, Opus (*.ogg *.oga *.opus);;MP3 (*.mp3);;AIFF (*.aif *.aiff *.aifc);;CAF (*.caf);;W64, RF64 (*.w64 *.rf64);;AU (*.au *.snd);;Все файлы (*.*)"));
    EXPECT_TRUE(prompts.shown.empty());
    // The member and the path label both hold the full path, while the title is the file name
    // without its extension.
    EXPECT_EQ(Path(), path);
    EXPECT_EQ(PathLine()->text(), path);
    EXPECT_EQ(Title(), QStringLiteral("one"));
    EXPECT_TRUE(Viewer()->IsOpen());
    EXPECT_TRUE(Slider()->isEnabled());
    EXPECT_EQ(Slider()->minimum(), 0);
    // The slider's range runs from 0 to the file's frame count kFramesOne, and it starts at 0.
    EXPECT_EQ(Slider()->maximum(), kFramesOne);
    EXPECT_EQ(Slider()->value(), 0);
    EXPECT_FALSE(dlg->GetDlgItem(1021)->isEnabled());
    EXPECT_FALSE(Viewer()->isVisible()) << "opening does not show the viewer";
    EXPECT_TRUE(Viewer()->windowTitle().isEmpty());
    // The other side is untouched.
    QSlider* other = GetParam().nFile == 1 ? dlg->Slider2 : dlg->Slider1;
    EXPECT_FALSE(other->isEnabled());
}

TEST_P(OpenTest, ASecondOpenResetsTheSliderAndKeepsTheTitleWithoutItsLastExtension)
{
    OpenFile(GetParam().nFile, PathOf("one.wav"));
    Slider()->setValue(250);
    // Copying two.wav under a name with two dots shows that only the last extension is dropped:
    // "my.take.wav" becomes the title "my.take".
    QFile::copy(PathOf("two.wav"), PathOf("my.take.wav"));
    OpenFile(GetParam().nFile, PathOf("my.take.wav"));
    EXPECT_EQ(Title(), QStringLiteral("my.take"));
    EXPECT_EQ(Slider()->maximum(), kFramesTwo);
    // The earlier position 250 is reset to 0, and the range follows the new file's frame count.
    EXPECT_EQ(Slider()->value(), 0);
}

TEST_P(OpenTest, CancelChangesNothingButShowsTheMembersAgain)
{
    // The label text is planted so the test can see a cancel rewrite the label from the member.
    PathLine()->setText(QStringLiteral("something else"));
    dlg->GetDlgItem(1021)->setEnabled(true);
    // An empty path stands for the user cancelling. The path stays kNoFileName, the slider stays
    // disabled and play keeps its enabled state.
    OpenFile(GetParam().nFile, QString()); // cancel
    EXPECT_EQ(Path(), kNoFileName);
    EXPECT_EQ(PathLine()->text(), kNoFileName);
    EXPECT_TRUE(Title().isEmpty());
    EXPECT_FALSE(Slider()->isEnabled());
    EXPECT_TRUE(dlg->GetDlgItem(1021)->isEnabled());
    EXPECT_TRUE(prompts.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, OpenTest,
                         ::testing::Values(FileSide{1, 1002, 1000, 1028}, FileSide{2, 1003, 1001, 1027}),
                         [](const auto& info) { return "File" + std::to_string(info.param.nFile); });

// The parameter is a file name under the test data path that the analysis cannot open.
class OpenFailureTest : public DialogTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OpenFailureTest, ReportsThePathAndShowsThatNoFileIsOpen)
{
    // A good file is opened first so the test can check what is left of it after the failed open.
    OpenFile(1, PathOf("one.wav"));
    dlg->Slider1->setValue(123);
    dlg->GetDlgItem(1021)->setEnabled(true);
    const QString bad = PathOf(QString::fromUtf8(GetParam()));
    // While the message is up the path line already says that no file is open.
    QString lineDuringMessage;
    // onShow runs while the message is up. It captures the path label at that moment, which proves
    // the label is reset before the message appears.
    prompts.onShow = [&](const ScriptedPrompts::Shown&) {
        lineDuringMessage = LabelOf(*dlg, 1000)->text();
    };
    OpenFile(1, bad);
    ASSERT_FALSE(prompts.shown.empty());
    const ScriptedPrompts::Shown& last = prompts.shown.back();
    // The message is the fixed text, then a newline, then the full path that failed.
    EXPECT_EQ(last.text, "Не удается открыть указанный Вами звуковой файл -\n" + bad.toStdString());
    EXPECT_EQ(last.icon, NoticeIcon::None);
    EXPECT_EQ(lineDuringMessage, kNoFileName);
    EXPECT_EQ(dlg->strPath1, kNoFileName);
    EXPECT_EQ(LabelOf(*dlg, 1000)->text(), kNoFileName);
    EXPECT_FALSE(dlg->pSpectrum1->IsOpen());
    // Nothing of either file stays: no title, an empty viewer with a bare caption, and a slider
    // that cannot be moved. The slider keeps its range and position; button 1021 its state.
    EXPECT_TRUE(dlg->strTitle1.isEmpty());
    EXPECT_TRUE(dlg->pSpectrum1->IsCleared());
    EXPECT_EQ(dlg->pSpectrum1->windowTitle(), QStringLiteral("Спектр (амплитудный или фазовый) сигнала - "));
    EXPECT_FALSE(dlg->Slider1->isEnabled());
    EXPECT_EQ(dlg->Slider1->maximum(), kFramesOne);
    EXPECT_EQ(dlg->Slider1->value(), 123);
    EXPECT_TRUE(dlg->GetDlgItem(1021)->isEnabled());
    // The viewer holds no file, so its play button says so.
    prompts.shown.clear();
    // 1008 is the play button that the no-file play test shows reporting kNotPlayable when nothing
    // is open.
    ClickControl(*dlg, 1008);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, kNotPlayable);
}

INSTANTIATE_TEST_SUITE_P(BadFiles, OpenFailureTest,
                         ::testing::Values("none.wav", "text.wav", "short.wav"),
                         [](const auto& info) {
                             // Names the cases "none", "text" and "short" after the file's base
                             // name.
                             return QFileInfo(QString::fromUtf8(info.param)).baseName().toStdString();
                         });

// Slider2 starts disabled, and a failed first open keeps it disabled.
TEST_F(DialogTest, AFailedFirstOpenLeavesTheSliderDisabled)
{
    OpenFile(2, PathOf("text.wav"));
    EXPECT_FALSE(dlg->Slider2->isEnabled());
    EXPECT_EQ(LabelOf(*dlg, 1001)->text(), kNoFileName);
    EXPECT_EQ(prompts.shown.back().text,
              "Не удается открыть указанный Вами звуковой файл -\n" + PathOf("text.wav").toStdString());
}

// ---- showing spectra --------------------------------------------------------------------------

TEST_F(DialogTest, ShowSpectrumBeforeAnyFileShowsAnEmptyTitleAndComputesNothing)
{
    // 1010 shows the first viewer. With no file open its title is the bare prefix and its bins
    // keep their initial values.
    ClickControl(*dlg, 1010);
    EXPECT_TRUE(dlg->pSpectrum1->isVisible());
    EXPECT_EQ(dlg->pSpectrum1->windowTitle(), kCaptionPrefix);
    EXPECT_TRUE(HoldsInitialSpectrum(*dlg->pSpectrum1));
    EXPECT_FALSE(dlg->pSpectrum2->isVisible());
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(DialogTest, ShowSpectrumShowsTheViewerOfItsFileAtTheSliderPosition)
{
    OpenFile(1, PathOf("one.wav"));
    OpenFile(2, PathOf("two.wav"));
    ClickControl(*dlg, 1024); // N = 1024
    dlg->Slider2->setValue(77);
    // Play is enabled by hand so the test can check that showing a viewer, unlike opening a file
    // or choosing a size, leaves it enabled.
    dlg->GetDlgItem(1021)->setEnabled(true);
    ClickControl(*dlg, 1011);
    EXPECT_TRUE(dlg->pSpectrum2->isVisible());
    EXPECT_FALSE(dlg->pSpectrum1->isVisible());
    EXPECT_EQ(dlg->pSpectrum2->windowTitle(), kCaptionPrefix + QStringLiteral("two"));
    ExpectSpectrumOf(*dlg->pSpectrum2, PathOf("two.wav"), 77);
    EXPECT_TRUE(dlg->GetDlgItem(1021)->isEnabled()) << "showing leaves play enabled";
    // The slider moves after the first show. Clicking show for viewer 1 then computes at the new
    // position, 5.
    dlg->Slider1->setValue(5);
    ClickControl(*dlg, 1010);
    EXPECT_EQ(dlg->pSpectrum1->windowTitle(), kCaptionPrefix + QStringLiteral("one"));
    ExpectSpectrumOf(*dlg->pSpectrum1, PathOf("one.wav"), 5);
}

// ---- playing ----------------------------------------------------------------------------------

class PlayWithoutFileTest : public DialogTest, public ::testing::WithParamInterface<int> {};

// With no file open, all three play buttons give the same message. A wait depth of 1 while the
// message is up and 0 afterwards means exactly one wait cursor was active during the message and
// was removed after it.
TEST_P(PlayWithoutFileTest, SaysTheFileCannotBePlayedUnderTheWaitCursor)
{
    dlg->GetDlgItem(1021)->setEnabled(true);
    ClickControl(*dlg, GetParam());
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, kNotPlayable);
    EXPECT_EQ(prompts.shown[0].icon, NoticeIcon::None);
    EXPECT_EQ(prompts.shown[0].nWaitDepth, 1);
    EXPECT_EQ(prompts.nWaitDepth, 0);
}

INSTANTIATE_TEST_SUITE_P(Buttons, PlayWithoutFileTest, ::testing::Values(1008, 1009, 1021));

// ---- phase options and the number field -------------------------------------------------------

TEST_F(DialogTest, CheckBoxTogglesTheSignAndDisablesPlay)
{
    dlg->GetDlgItem(1021)->setEnabled(true);
    // Each click of check box 1030 toggles bInvertPhase, from 0 to 1 and back to 0.
    ClickControl(*dlg, 1030);
    EXPECT_EQ(dlg->bInvertPhase, 1);
    EXPECT_TRUE(ButtonOf(*dlg, 1030)->isChecked());
    EXPECT_FALSE(dlg->GetDlgItem(1021)->isEnabled());
    ClickControl(*dlg, 1030);
    EXPECT_EQ(dlg->bInvertPhase, 0);
    EXPECT_TRUE(prompts.shown.empty());
}

enum class EditKind {
    Number,     // read back into the factor
    Incomplete, // can still become a number: no message, the factor keeps its value
    NoNumber,   // can never become a number: the message that asks for one
};

// szText is the text put into the field, and fValue is the factor expected when that text is a
// Number.
struct EditCase {
    const char* szText;
    EditKind kind;
    float fValue; // when a number
};

class FactorEditTest : public DialogTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(FactorEditTest, EveryChangeIsReadBack)
{
    const EditCase& c = GetParam();
    // This setText already goes through the field's change handler, so the factor starts at 0.75.
    // That is the value the Incomplete and NoNumber cases expect to survive.
    FactorEditOf(*dlg)->setText(QStringLiteral("0.75")); // a first value to keep
    ASSERT_EQ(dlg->fPhaseFactor, 0.75f);
    // The check box pressed without its notification: a read back would take it.
    ButtonOf(*dlg, 1030)->setChecked(true);
    dlg->GetDlgItem(1021)->setEnabled(true);
    // Focus is moved to the open button so the NoNumber case can show the field taking the focus
    // back.
    dlg->GetDlgItem(1002)->setFocus();
    QLineEdit* edit = FactorEditOf(*dlg);
    // setText emits a change signal. Every change disables play and reads the controls back into
    // the members.
    edit->setText(QString::fromUtf8(c.szText));
    EXPECT_FALSE(dlg->GetDlgItem(1021)->isEnabled());
    if (c.kind == EditKind::Number) {
        EXPECT_TRUE(prompts.shown.empty());
        EXPECT_EQ(dlg->fPhaseFactor, c.fValue);
        // A successful read back also takes in the box pressed above, so bInvertPhase becomes 1.
        EXPECT_EQ(dlg->bInvertPhase, 1);
    } else if (c.kind == EditKind::Incomplete) {
        EXPECT_TRUE(prompts.shown.empty());
        EXPECT_EQ(dlg->fPhaseFactor, 0.75f) << "the factor keeps its last value";
        EXPECT_EQ(dlg->bInvertPhase, 1);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.szText));
    } else {
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].text, kAskNumber);
        EXPECT_EQ(dlg->fPhaseFactor, 0.75f);
        EXPECT_EQ(dlg->bInvertPhase, 0) << "the read back stops before the check box";
        // On a NoNumber text the field gets the focus with all of its text selected, ready to be
        // retyped.
        EXPECT_EQ(QApplication::focusWidget(), edit);
        EXPECT_EQ(edit->selectedText(), edit->text());
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.szText));
    }
}

// A number is read from its prefix. Leading blanks and trailing letters are accepted, so "
// 1.5abc" gives 1.5. "", "-" and "." can still begin a number, while "--", "abc" and "nan" never
// can.
INSTANTIATE_TEST_SUITE_P(Texts, FactorEditTest,
                         ::testing::Values(EditCase{"0.25", EditKind::Number, 0.25f},
                                           EditCase{"  1.5abc", EditKind::Number, 1.5f},
                                           EditCase{"-3", EditKind::Number, -3.0f},
                                           EditCase{"abc", EditKind::NoNumber, 0},
                                           EditCase{"", EditKind::Incomplete, 0},
                                           EditCase{"-", EditKind::Incomplete, 0},
                                           EditCase{".", EditKind::Incomplete, 0},
                                           EditCase{"1e-", EditKind::Number, 1.0f}, // as "%lf" reads it
                                           EditCase{"--", EditKind::NoNumber, 0},
                                           EditCase{"nan", EditKind::NoNumber, 0}),
                         [](const auto& info) {
                             // gtest names may hold only letters, digits and underscores, so the
                             // name is "Case", the index, then the lowercase letters and digits of
                             // the text. For example, "  1.5abc" at index 1 becomes "Case115abc",
                             // and "-" at index 5 becomes "Case5".
                             const std::string text = info.param.szText;
                             std::string name = "Case" + std::to_string(info.index);
                             for (char ch : text)
                                 if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))
                                     name += ch;
                             return name;
                         });

TEST_F(DialogTest, ANegativeFactorAndAnExponentCanBeTypedIntoAnEmptiedField)
{
    QLineEdit* edit = FactorEditOf(*dlg);
    edit->setFocus();
    // Ctrl+A selects the whole text and Delete empties the field, and each of these is a change.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QStringLiteral("-"));
    // The factor is still 0, the value the test expects from the freshly built dialog.
    EXPECT_EQ(dlg->fPhaseFactor, 0.0f) << "incomplete: the factor keeps its value";
    // Each keystroke is a change. "-2", "-2." and "-2.5" read as numbers, and "-2.5e" and "-2.5e-"
    // keep the prefix -2.5.
    QTest::keyClicks(edit, QStringLiteral("2.5e-"));
    EXPECT_EQ(dlg->fPhaseFactor, -2.5f) << "\"-2.5\" was read on the way";
    QTest::keyClicks(edit, QStringLiteral("1"));
    EXPECT_EQ(edit->text(), QStringLiteral("-2.5e-1"));
    // "-2.5e-1" is -2.5 × 0.1 = -0.25.
    EXPECT_EQ(dlg->fPhaseFactor, -0.25f);
    EXPECT_TRUE(prompts.shown.empty());
    // Text that can never be a number still asks at once.
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_TRUE(prompts.shown.empty()) << "\"-2.5e-1x\" reads as -0.25";
    edit->selectAll();
    // Typing over the whole selection leaves just "x". It has no numeric prefix, so the dialog
    // asks at once.
    QTest::keyClicks(edit, QStringLiteral("x"));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, kAskNumber);
}

TEST_F(DialogTest, EnterWithAnIncompleteNumberStillAsksForOne)
{
    QLineEdit* edit = FactorEditOf(*dlg);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("-"));
    ASSERT_TRUE(prompts.shown.empty());
    // While typing, "-" counts as incomplete and is left alone. Enter, however, needs a full read
    // back, which fails, so the dialog stays open and asks for a number.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, kAskNumber);
}

// UpdateData(false) writes the members into the controls. These writes must not reach the change
// handler, which would disable play and read back.
TEST_F(DialogTest, TransfersToTheControlsDoNotStartThePhaseHandler)
{
    dlg->GetDlgItem(1021)->setEnabled(true);
    dlg->fPhaseFactor = 0.125f;
    dlg->bInvertPhase = 1;
    dlg->UpdateData(false);
    EXPECT_EQ(FactorEditOf(*dlg)->text(), QStringLiteral("0,125")); // the language's separator
    EXPECT_TRUE(ButtonOf(*dlg, 1030)->isChecked());
    EXPECT_TRUE(dlg->GetDlgItem(1021)->isEnabled());
    dlg->bInvertPhase = 5; // outside 0..2: shown as 0
    dlg->UpdateData(false);
    EXPECT_EQ(dlg->bInvertPhase, 0);
    EXPECT_FALSE(ButtonOf(*dlg, 1030)->isChecked());
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(DialogTest, AReadBackTakesThePathLinesBackIntoTheMembers)
{
    // A path line shows its path through PathLabel (shortened when long); the read back takes
    // the path it shows.
    static_cast<PathLabel*>(LabelOf(*dlg, 1000))->SetPath(QStringLiteral("/shown/one"));
    static_cast<PathLabel*>(LabelOf(*dlg, 1001))->SetPath(QStringLiteral("/shown/two"));
    static_cast<PathLabel*>(LabelOf(*dlg, 1019))->SetPath(QStringLiteral("/shown/synth"));
    // Signals are blocked so that "x" reaches the field without running its handler or showing a
    // message.
    FactorEditOf(*dlg)->blockSignals(true);
    FactorEditOf(*dlg)->setText(QStringLiteral("x"));
    FactorEditOf(*dlg)->blockSignals(false);
    // The read back fails on the number field yet has already taken the three paths. So the path
    // labels are read before the field, and a failure does not undo them.
    EXPECT_FALSE(dlg->UpdateData(true));
    EXPECT_EQ(dlg->strPath1, QStringLiteral("/shown/one"));
    EXPECT_EQ(dlg->strPath2, QStringLiteral("/shown/two"));
    EXPECT_EQ(dlg->strSynthPath, QStringLiteral("/shown/synth"));
}

// ---- Esc and Enter ----------------------------------------------------------------------------

TEST_F(DialogTest, EscClosesAtOnceWhateverTheFieldHolds)
{
    // The invalid text is planted silently. Esc rejects the dialog without any read back, so no
    // message appears.
    FactorEditOf(*dlg)->blockSignals(true);
    FactorEditOf(*dlg)->setText(QStringLiteral("abc"));
    FactorEditOf(*dlg)->blockSignals(false);
    FactorEditOf(*dlg)->setFocus();
    QTest::keyClick(FactorEditOf(*dlg), Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_TRUE(prompts.shown.empty());
}

struct EnterCase {
    // szName names the case, nFocusId is the control that has focus, szField is the field's text,
    // and bCloses says whether Enter closes the dialog.
    const char* szName;
    int nFocusId;
    const char* szField;
    bool bCloses;
    float fValue; // read back when it closes
};

class EnterTest : public DialogTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterTest, ClosesOnlyAfterASuccessfulReadBack)
{
    const EnterCase& c = GetParam();
    QLineEdit* edit = FactorEditOf(*dlg);
    edit->blockSignals(true);
    // The text is set with signals blocked, so only the Enter press can trigger a read back.
    edit->setText(QString::fromUtf8(c.szField));
    edit->blockSignals(false);
    QWidget* focus = dlg->GetDlgItem(c.nFocusId);
    focus->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), focus);
    QTest::keyClick(focus, Qt::Key_Return);
    // Enter on the field, check box or radio button accepts after a successful read back. On open
    // button 1003 the dialog stays open even though the field holds a number.
    EXPECT_EQ(dlg->isVisible(), !c.bCloses);
    if (c.bCloses) {
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_TRUE(prompts.shown.empty());
        EXPECT_EQ(dlg->fPhaseFactor, c.fValue);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Focus, EnterTest,
    ::testing::Values(EnterCase{"EditWithNumber", 1031, "2.5", true, 2.5f},
                      EnterCase{"EditWithoutNumber", 1031, "x2", false, 0.0f},
                      EnterCase{"OpenButton", 1003, "0.5", false, 0.0f},
                      EnterCase{"CheckBox", 1030, "1", true, 1.0f},
                      EnterCase{"RadioButton", 1025, "-1", true, -1.0f}),
    [](const auto& info) { return std::string(info.param.szName); });

TEST_F(DialogTest, EnterInAFieldWithoutANumberAsksForOne)
{
    QLineEdit* edit = FactorEditOf(*dlg);
    edit->blockSignals(true);
    edit->setText(QStringLiteral("x2"));
    edit->blockSignals(false);
    edit->setFocus();
    // Key_Enter from the keypad acts like Return. The dialog stays open, asks for a number and
    // leaves the bad text selected.
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, kAskNumber);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("x2"));
}

TEST_F(DialogTest, EnterOnAFocusedPushButtonClicksIt)
{
    QWidget* show = dlg->GetDlgItem(1010);
    show->setFocus();
    // Enter on push button 1010 shows viewer 1 instead of closing the dialog.
    QTest::keyClick(show, Qt::Key_Return);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->pSpectrum1->isVisible());
    QWidget* play = dlg->GetDlgItem(1009);
    play->setFocus();
    // Enter on play button 1009 runs play, which reports kNotPlayable because no file is open.
    QTest::keyClick(play, Qt::Key_Return);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, kNotPlayable);
    EXPECT_TRUE(dlg->isVisible());
}

// ---- a missing viewer or buffer -----------------------------------------------------------------

TEST_F(DialogTest, NoHandlerUsesAMissingViewer)
{
    OpenFile(2, PathOf("two.wav"));
    // The first viewer is deleted and its pointer set to null. Every handler below must then skip
    // that viewer.
    delete dlg->pSpectrum1;
    dlg->pSpectrum1 = nullptr;
    ClickControl(*dlg, 1010);
    // The size change still recomputes viewer 2 at its slider position, 0.
    ClickControl(*dlg, 1026);
    EXPECT_EQ(TestEngine().nSize, 64);
    ExpectSpectrumOf(*dlg->pSpectrum2, PathOf("two.wav"), 0);
    ClickControl(*dlg, 1008);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, kNotPlayable);
    // With no first viewer, even a good file gives the open-failure message, and Slider1 stays
    // disabled.
    OpenFile(1, PathOf("one.wav"));
    EXPECT_EQ(prompts.shown.back().text,
              "Не удается открыть указанный Вами звуковой файл -\n" + PathOf("one.wav").toStdString());
    EXPECT_FALSE(dlg->Slider1->isEnabled());
    // 1020 then shows its message saying that both sound files must be set.
    ClickControl(*dlg, 1020);
    EXPECT_EQ(prompts.shown.back().text, "Расчет невозможен!\n\nОба звуковые файла должны быть заданы.");
}

} // namespace
