// The main dialog as it starts: its controls (ids, kinds, texts, geometry in dialog units, tab
// order, radio groups) and its start state.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "app/dialog_units.h"
#include "app/support_dialog.h"
#include "viewer/wave_spectrum.h"

namespace {

// Expected widget kind of a row; the three button kinds are all checked as QPushButton and told
// apart only by checkability and button group.
enum class Kind { Push, Radio, Check, Slider, Edit, Static };

struct ControlCase {
    int nId;
    Kind kind;
    const char* szText; // nullptr: not checked (path lines, edit)
    // Template rectangle in dialog units, converted with the base units of the dialog's current
    // font before it is compared.
    int x, y, cx, cy;
};

// One row per control of the template, in no particular order; each row becomes its own test
// instance.
const ControlCase kControls[] = {
    {1002, Kind::Push, "Открыть файл", 286, 35, 57, 12},
    {1008, Kind::Push, "Воспроизвести", 220, 35, 62, 12},
    {1003, Kind::Push, "Открыть файл", 286, 102, 57, 12},
    {1009, Kind::Push, "Воспроизвести", 220, 102, 62, 12},
    {1020, Kind::Push, "Синтезировать новый звуковой сигнал !", 12, 291, 181, 27},
    {1021, Kind::Push, "Воспроизвести", 208, 291, 88, 27},
    {1032, Kind::Push, "Показать спектр", 208, 322, 88, 12}, // the result's spectrum, under its play button
    {1004, Kind::Radio, "амплитудный", 17, 45, 66, 12},
    {1005, Kind::Radio, "амплитудный", 17, 112, 66, 12},
    {1014, Kind::Radio, "амплитудный", 17, 156, 66, 12},
    {1006, Kind::Radio, "фазовый", 89, 45, 44, 12},
    {1007, Kind::Radio, "фазовый", 89, 112, 44, 12},
    {1015, Kind::Radio, "фазовый", 89, 156, 44, 12},
    {1016, Kind::Radio, "65536", 225, 219, 28, 12},
    {1017, Kind::Radio, "16384", 225, 233, 28, 12},
    {1018, Kind::Radio, "4096", 258, 219, 28, 12},
    {1024, Kind::Radio, "1024", 258, 233, 28, 12},
    {1025, Kind::Radio, "256", 291, 219, 28, 12},
    {1026, Kind::Radio, "64", 291, 233, 28, 12},
    {1010, Kind::Push, "Показать спектр", 143, 45, 72, 12},
    {1000, Kind::Static, nullptr, 12, 18, 333, 9},
    {1001, Kind::Static, nullptr, 12, 84, 333, 9},
    {1019, Kind::Static, nullptr, 12, 276, 333, 9},
    {1027, Kind::Slider, nullptr, 222, 118, 123, 12},
    {57670, Kind::Push, "?", 319, 291, 26, 27},
    {1028, Kind::Slider, nullptr, 222, 50, 123, 12},
    {1011, Kind::Push, "Показать спектр", 143, 112, 72, 12},
    {1030, Kind::Check, "Изменить знак фазового спектра", 12, 232, 170, 12},
    {1031, Kind::Edit, nullptr, 150, 211, 31, 12},
};

// Adds the control row as the test parameter to the DialogTest fixture, which supplies dlg.
class DialogControlTest : public DialogTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(DialogControlTest, HasItsKindTextAndTemplateGeometry)
{
    const ControlCase& c = GetParam();
    // Each control must be reachable by its id and named by that id in decimal, since the tab
    // order and caption tests below read ids back from object names.
    QWidget* w = dlg->GetDlgItem(c.nId);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), QString::number(c.nId));
    // Cast once here so the text check after the switch can use it for every row that has a text.
    auto* button = qobject_cast<QPushButton*>(w);
    switch (c.kind) {
    case Kind::Push:
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isCheckable());
        EXPECT_FALSE(button->isDefault()) << "the template has no default push button";
        break;
    case Kind::Radio:
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isCheckable());
        ASSERT_NE(button->group(), nullptr);
        EXPECT_TRUE(button->group()->exclusive());
        // Each group is one tab stop, at its pressed button.
        EXPECT_EQ(bool(button->focusPolicy() & Qt::TabFocus), button->isChecked());
        break;
    case Kind::Check:
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isCheckable());
        EXPECT_EQ(button->group(), nullptr);
        break;
    case Kind::Slider: {
        auto* slider = qobject_cast<QSlider*>(w);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->orientation(), Qt::Horizontal);
        EXPECT_EQ(slider->tickPosition(), QSlider::NoTicks);
        break;
    }
    case Kind::Edit:
        ASSERT_NE(qobject_cast<QLineEdit*>(w), nullptr);
        break;
    case Kind::Static: {
        auto* label = qobject_cast<QLabel*>(w);
        ASSERT_NE(label, nullptr);
        // Path lines are right-aligned and plain text, so a path is shown as given and never read
        // as markup.
        EXPECT_EQ(label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        break;
    }
    }
    // Rows with nullptr text skip this, so button is non-null whenever it is dereferenced here.
    if (c.szText) {
        EXPECT_EQ(button->text(), QString::fromUtf8(c.szText));
    }
    const DialogBaseUnits base = BaseUnitsOf(dlg->font());
    // Exact equality, so the dialog must round its pixel geometry the same way DluRectToPixels
    // does.
    EXPECT_EQ(w->geometry(), DluRectToPixels(QRect(c.x, c.y, c.cx, c.cy), base));
}

// Names each instance by its control id, so a failure shows which control broke.
INSTANTIATE_TEST_SUITE_P(Template102, DialogControlTest, ::testing::ValuesIn(kControls),
                         [](const auto& info) { return std::to_string(info.param.nId); });

TEST_F(DialogTest, RadioButtonsFormThreeGroups)
{
    // Buttons in one exclusive group share the same QButtonGroup pointer, so equal pointers mean
    // the same group.
    auto groupOf = [&](int nId) { return ButtonOf(*dlg, nId)->group(); };
    EXPECT_EQ(groupOf(1004), groupOf(1005));
    EXPECT_EQ(groupOf(1004), groupOf(1014));
    EXPECT_EQ(groupOf(1006), groupOf(1007));
    EXPECT_EQ(groupOf(1006), groupOf(1015));
    for (int nId : {1017, 1018, 1024, 1025, 1026})
        EXPECT_EQ(groupOf(1016), groupOf(nId));
    // Three pairwise-different groups: one per source caption, plus the six FFT sizes.
    EXPECT_NE(groupOf(1004), groupOf(1006));
    EXPECT_NE(groupOf(1004), groupOf(1016));
    EXPECT_NE(groupOf(1006), groupOf(1016));
}

TEST_F(DialogTest, TabVisitsTheTabStopsInTheOrderOfTheLayout)
{
    // The template's tab stops, and each radio group at its pressed button (at start 1004, 1006
    // and 1016), group by group from the top, each group row by row from the left: the first
    // file's sources, spectrum, play and open buttons, then its slider; the same for the second
    // file; the factor, the first row of sizes, the sign; the synthesis row, the result's spectrum.
    // The short-time synthesis button (no id: 0) stands beside "?".
    const std::vector<int> expected = {1002, 1028, 1011, 1009, 1003, 1027, 1031, 1016, 1030,
                                       1020, 1021, 57670, 0, 1032, 1004, 1006, 1010, 1008};
    std::vector<int> visited;
    QWidget* w = dlg->GetDlgItem(1002);
    // The 200-step guard ends the walk even if the focus chain cycles without reaching every
    // expected stop.
    for (size_t guard = 0; guard < 200 && visited.size() < expected.size(); ++guard) {
        // Only tab stops that are direct children of the dialog count, so widgets nested inside
        // other widgets are skipped.
        if ((w->focusPolicy() & Qt::TabFocus) && w->parentWidget() == dlg.get())
            visited.push_back(w->objectName().toInt());
        w = w->nextInFocusChain();
    }
    EXPECT_EQ(visited, expected);
}

// The template's height; wider by 172 units for the files' overviews.
TEST_F(DialogTest, WindowIsFixedAtTheTemplateSizeWithItsCaptionAndIcon)
{
    const DialogBaseUnits base = BaseUnitsOf(dlg->font());
    // Fixed size: width 358 + 172 dialog units, height 350, both converted with the font's base
    // units; equal minimum and maximum sizes stop resizing.
    EXPECT_EQ(dlg->size(), QSize(DluToPixelsX(358 + 172, base), DluToPixelsY(350, base)));
    EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize());
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Перемешивание амплитудных и фазовых спектров"));
    EXPECT_FALSE(dlg->windowIcon().isNull());
    EXPECT_FALSE(dlg->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dlg->windowFlags() & Qt::WindowMinimizeButtonHint);
    const auto boxes = dlg->findChildren<QGroupBox*>();
    // The dialog holds exactly eight group boxes.
    EXPECT_EQ(boxes.size(), 8);
}

// The Russian titles and captions are wider than a Latin-only unit allows in most Linux fonts; each
// must fit the control that the template gives it.
TEST_F(DialogTest, EveryTitleAndCaptionFitsItsControl)
{
    const QFontMetrics metrics(dlg->font());
    for (QGroupBox* box : dlg->findChildren<QGroupBox*>()) {
        // A title needs its text width plus two average character widths, leaving room for the box
        // frame on both sides.
        EXPECT_LE(metrics.horizontalAdvance(box->title()) + 2 * metrics.averageCharWidth(), box->width())
            << box->title().toStdString();
    }
    for (QPushButton* button : dlg->findChildren<QPushButton*>()) {
        EXPECT_LE(metrics.horizontalAdvance(button->text()), button->width()) << button->text().toStdString();
    }
    for (QLabel* label : dlg->findChildren<QLabel*>()) {
        // Numbered labels are the path lines; only unnumbered, unwrapped captions must fit on one
        // line.
        if (label->wordWrap() || label->objectName().toInt() != 0)
            continue; // wrapped notes and the path lines (which may hold any path)
        EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
    }
}

// Doubling the point size must grow the dialog and its controls, since their pixel sizes are
// recomputed from the new font's base units.
TEST_F(DialogTest, LayoutFollowsTheDialogFont)
{
    const QSize before = dlg->size();
    const QRect synthBefore = dlg->GetDlgItem(1020)->geometry();
    QFont big = dlg->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    dlg->setFont(big);
    const DialogBaseUnits base = BaseUnitsOf(big);
    // The same dialog-unit sizes as at start, now converted with the doubled font's base units.
    EXPECT_EQ(dlg->size(), QSize(DluToPixelsX(358 + 172, base), DluToPixelsY(350, base)));
    EXPECT_EQ(dlg->GetDlgItem(1020)->geometry(), DluRectToPixels(QRect(12, 291, 181, 27), base));
    EXPECT_GT(dlg->width(), before.width());
    EXPECT_GT(dlg->GetDlgItem(1020)->width(), synthBefore.width());
}

TEST_F(DialogTest, StartState)
{
    // One pressed radio per group at start: 1004, 1006 and the 65536 size.
    for (int nId : {1004, 1006, 1016})
        EXPECT_TRUE(ButtonOf(*dlg, nId)->isChecked()) << nId;
    for (int nId : {1005, 1014, 1007, 1015, 1017, 1018, 1024, 1025, 1026, 1030})
        EXPECT_FALSE(ButtonOf(*dlg, nId)->isChecked()) << nId;
    EXPECT_FALSE(dlg->Slider1->isEnabled());
    EXPECT_FALSE(dlg->Slider2->isEnabled());
    // Nothing has been synthesised yet, so the result's play button starts disabled while the
    // sliders also wait for files.
    EXPECT_FALSE(dlg->GetDlgItem(1021)->isEnabled());
    for (int nId : {1002, 1003, 1008, 1009, 1010, 1011, 1020, 57670, 1030, 1031})
        EXPECT_TRUE(dlg->GetDlgItem(nId)->isEnabled()) << nId;
    for (int nId : {1000, 1001, 1019})
        EXPECT_EQ(LabelOf(*dlg, nId)->text(), QStringLiteral("Имя файла не задано")) << nId;
    // All three path lines show the no-file text, and the stored paths hold the matching
    // kNoFileName value.
    EXPECT_EQ(dlg->strPath1, kNoFileName);
    EXPECT_EQ(dlg->strPath2, kNoFileName);
    EXPECT_EQ(dlg->strSynthPath, kNoFileName);
    // The factor edit's text and the stored factor both start at zero.
    EXPECT_EQ(FactorEditOf(*dlg)->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg->fPhaseFactor, 0.0f);
    EXPECT_EQ(dlg->bInvertPhase, 0);
    EXPECT_EQ(dlg->nAmplSource, 1);
    EXPECT_EQ(dlg->nPhaseSource, 1);
    // The dialog uses the shared test engine, whose size matches the pressed 65536 radio.
    EXPECT_EQ(TestEngine().nSize, 65536);
    EXPECT_EQ(dlg->pFFT, &TestEngine());
    // The output sample buffer already exists before any synthesis.
    ASSERT_NE(dlg->pOutSamples, nullptr);
    EXPECT_TRUE(dlg->strSynthTitle.isEmpty());
    EXPECT_FALSE(dlg->SynthWave.IsOpen());
    ASSERT_NE(dlg->pSpectrum1, nullptr);
    ASSERT_NE(dlg->pSpectrum2, nullptr);
    // Each source has its own viewer object.
    EXPECT_NE(dlg->pSpectrum1, dlg->pSpectrum2);
    ASSERT_NE(dlg->pSynthSpectrum, nullptr);
    for (CWaveSpectrum* viewer : {dlg->pSpectrum1, dlg->pSpectrum2, dlg->pSynthSpectrum}) {
        EXPECT_FALSE(viewer->isVisible());
        EXPECT_FALSE(viewer->IsOpen());
        // All three viewers start hidden, without a file, at 1000 by 600 pixels.
        EXPECT_EQ(viewer->size(), QSize(1000, 600));
    }
    // Keyboard focus starts on 1002, the first stop of the tab order.
    EXPECT_EQ(QApplication::focusWidget(), dlg->GetDlgItem(1002));
}

TEST(DialogStart, LeavesTheEnginesSizeAsItFindsIt)
{
    ScriptedPrompts prompts;
    // A size other than the one the pressed radio shows, to see whether construction resets it.
    TestEngine().nSize = 1024;
    {
        // The dialog is built and destroyed inside this scope, so the engine is checked while the
        // dialog still exists.
        CTrevaskDlg dlg(&TestEngine(), prompts);
        EXPECT_EQ(TestEngine().nSize, 1024);
    }
    // Restored to 65536 so later tests that expect the default engine size still find it.
    TestEngine().nSize = 65536;
    // Building the dialog raised no prompt.
    EXPECT_TRUE(prompts.shown.empty());
}

} // namespace
