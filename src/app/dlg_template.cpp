// The controls of the main dialog: kinds, texts, groups, tab order and geometry in dialog units.
#include <algorithm>

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QSlider>

#include "app/dialog_units.h"
#include "app/dlg_ids.h"
#include "app/path_label.h"
#include "app/tab_order.h"
#include "app/toggle_button.h"
#include "app/trevask_dlg.h"
#include "app/wave_overview.h"
#include "app/window_slider.h"

namespace {

// The kind decides which widget MakeControl builds; radio and check entries both become
// ToggleButton, and only GroupBox and Static entries use the alignment field.
enum class Kind { Push, Radio, Check, Slider, Edit, Static, GroupBox };

// One template control; its index in kTemplate is also its index in templateOrder, which
// CreateControls and PlaceControls rely on to pair a widget with its spec.
struct ControlSpec {
    int nId; // 0 for controls without an id of their own
    Kind kind;
    const char* szText; // "" for a size button: its label is its transform length
    // Converted to pixels by DluRectToPixels with the base units of the dialog's font, so the
    // layout scales with the font.
    int x, y, cx, cy; // dialog units
    Qt::Alignment align;
    // True gives StrongFocus and a place in the Tab chain; radio entries are false yet still join
    // the chain, taking focus by click.
    bool bTabStop;
};

constexpr Qt::Alignment kRightVCentre = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kLeftTop = Qt::AlignLeft | Qt::AlignTop;

// Template order (Tab follows the layout instead, see CreateControls).
const ControlSpec kTemplate[] = {
    {IDC_OPEN1, Kind::Push, QT_TRANSLATE_NOOP("CTrevaskDlg", "Открыть файл"), 286, 35, 57, 12, {}, true},
    {IDC_PLAY1, Kind::Push, QT_TRANSLATE_NOOP("CTrevaskDlg", "Воспроизвести"), 220, 35, 62, 12, {}, true},
    {IDC_OPEN2, Kind::Push, QT_TRANSLATE_NOOP("CTrevaskDlg", "Открыть файл"), 286, 102, 57, 12, {}, true},
    {IDC_PLAY2, Kind::Push, QT_TRANSLATE_NOOP("CTrevaskDlg", "Воспроизвести"), 220, 102, 62, 12, {}, true},
    {IDC_SYNTH, Kind::Push, QT_TRANSLATE_NOOP("CTrevaskDlg", "Синтезировать новый звуковой сигнал !"), 12, 291, 181, 27, {}, true},
    {IDC_PLAYSYNTH, Kind::Push, QT_TRANSLATE_NOOP("CTrevaskDlg", "Воспроизвести"), 208, 291, 88, 27, {}, true},
    {IDC_SHOWSYNTH, Kind::Push, QT_TRANSLATE_NOOP("CTrevaskDlg", "Показать спектр"), 208, 322, 88, 12, {}, true},
    {IDC_AMPL1, Kind::Radio, QT_TRANSLATE_NOOP("CTrevaskDlg", "амплитудный"), 17, 45, 66, 12, {}, false},
    {IDC_AMPL2, Kind::Radio, QT_TRANSLATE_NOOP("CTrevaskDlg", "амплитудный"), 17, 112, 66, 12, {}, false},
    {IDC_AMPL0, Kind::Radio, QT_TRANSLATE_NOOP("CTrevaskDlg", "амплитудный"), 17, 156, 66, 12, {}, false},
    {IDC_PHASE1, Kind::Radio, QT_TRANSLATE_NOOP("CTrevaskDlg", "фазовый"), 89, 45, 44, 12, {}, false},
    {IDC_PHASE2, Kind::Radio, QT_TRANSLATE_NOOP("CTrevaskDlg", "фазовый"), 89, 112, 44, 12, {}, false},
    {IDC_PHASE0, Kind::Radio, QT_TRANSLATE_NOOP("CTrevaskDlg", "фазовый"), 89, 156, 44, 12, {}, false},
    {IDC_N65536, Kind::Radio, "", 225, 219, 28, 12, {}, false},
    {IDC_N16384, Kind::Radio, "", 225, 233, 28, 12, {}, false},
    {IDC_N4096, Kind::Radio, "", 258, 219, 28, 12, {}, false},
    {IDC_N1024, Kind::Radio, "", 258, 233, 28, 12, {}, false},
    {IDC_N256, Kind::Radio, "", 291, 219, 28, 12, {}, false},
    {IDC_N64, Kind::Radio, "", 291, 233, 28, 12, {}, false},
    {IDC_SHOW1, Kind::Push, QT_TRANSLATE_NOOP("CTrevaskDlg", "Показать спектр"), 143, 45, 72, 12, {}, true},
    {0, Kind::GroupBox, QT_TRANSLATE_NOOP("CTrevaskDlg", "Первый звуковой файл"), 7, 7, 344, 59, Qt::AlignRight, false},
    {0, Kind::GroupBox, QT_TRANSLATE_NOOP("CTrevaskDlg", "Второй звуковой файл"), 7, 73, 344, 61, Qt::AlignRight, false},
    {IDC_PATH1, Kind::Static, "", 12, 18, 333, 9, kRightVCentre, false},
    {IDC_PATH2, Kind::Static, "", 12, 84, 333, 9, kRightVCentre, false},
    {0, Kind::GroupBox, QT_TRANSLATE_NOOP("CTrevaskDlg", "От него для синтеза взять спектр"), 12, 31, 126, 30, Qt::AlignLeft, false},
    {0, Kind::GroupBox, QT_TRANSLATE_NOOP("CTrevaskDlg", "От него для синтеза взять спектр"), 12, 98, 126, 30, Qt::AlignHCenter, false},
    {0, Kind::GroupBox, QT_TRANSLATE_NOOP("CTrevaskDlg", "Дополнительные условия для синтезируемого (нового) звукового файла"), 7, 194,
     344, 61, Qt::AlignRight, false},
    {IDC_SYNTHPATH, Kind::Static, "", 12, 276, 333, 9, kRightVCentre, false},
    {0, Kind::GroupBox, QT_TRANSLATE_NOOP("CTrevaskDlg", "Размерность FFT"), 219, 208, 105, 40, Qt::AlignHCenter, false},
    {IDC_SLIDER2, Kind::Slider, "", 222, 118, 123, 12, {}, true},
    {ID_HELP, Kind::Push, "?", 319, 291, 26, 27, {}, true},
    {IDC_SLIDER1, Kind::Slider, "", 222, 50, 123, 12, {}, true},
    {IDC_SHOW2, Kind::Push, QT_TRANSLATE_NOOP("CTrevaskDlg", "Показать спектр"), 143, 112, 72, 12, {}, true},
    {IDC_INVERT, Kind::Check, QT_TRANSLATE_NOOP("CTrevaskDlg", "Изменить знак фазового спектра"), 12, 232, 170, 12, {}, true},
    {0, Kind::Static, QT_TRANSLATE_NOOP("CTrevaskDlg", "Прибавить к фазовому спектру 2*PI*F *"), 12, 213, 138, 10, kLeftTop, false},
    {IDC_FACTOR, Kind::Edit, "", 150, 211, 31, 12, {}, true},
    {0, Kind::GroupBox, QT_TRANSLATE_NOOP("CTrevaskDlg", "Особый случай - очистить амплитудный или фазовый спектр"), 7, 142, 344, 44,
     Qt::AlignRight, false},
    {0, Kind::Static,
     QT_TRANSLATE_NOOP("CTrevaskDlg",
                       "В этом случае амплитудный спектр приравнивается единице на всех частотах, "
                       "а фазовый - приравнивается нулю."),
     148, 155, 193, 24, kLeftTop, false},
    {0, Kind::GroupBox, QT_TRANSLATE_NOOP("CTrevaskDlg", "Синтезируемый (новый) звуковой файл"), 7, 266, 344, 75, Qt::AlignRight,
     false},
};

// The template's width; fullSize adds kExtraWidthDlu to it, giving 358 + 172 = 530 dialog units.
constexpr int kDialogWidthDlu = 358;
// The box of the synthesised file has a second row, for its spectrum button.
constexpr int kDialogHeightDlu = 350;

// Each file's group is widened to the right for its waveform overview and information line, and
// the other groups with it, so the dialog keeps its height (it fits a 1280×720 screen).
constexpr int kTemplateGroupWidthDlu = 344;
// Added only to boxes exactly kTemplateGroupWidthDlu wide: 344 + 172 = 516, so a box starting at x
// 7 ends at 523, past the overview's right edge 352 + 163 = 515.
constexpr int kExtraWidthDlu = 172;
// Both start at x 352, just right of the template boxes' old right edge 7 + 344 = 351, inside the
// widened part of each file's box.
constexpr QRect kOverviewDlu[2] = {QRect(352, 15, 163, 23), QRect(352, 81, 163, 23)};
constexpr QRect kInfoDlu[2] = {QRect(352, 39, 163, 24), QRect(352, 105, 163, 25)};
// The button of the short-time synthesis window, in the widened part of the result's box.
constexpr QRect kStftButtonDlu(352, 291, 163, 27);

// The three radio groups: each switches within itself.
const int kRadioGroups[][6] = {
    {IDC_AMPL1, IDC_AMPL2, IDC_AMPL0, 0, 0, 0},
    {IDC_PHASE1, IDC_PHASE2, IDC_PHASE0, 0, 0, 0},
    {IDC_N65536, IDC_N16384, IDC_N4096, IDC_N1024, IDC_N256, IDC_N64},
};

// The label is chosen in order: a size button's transform length, then the translated template
// text, then empty.
QWidget* MakeControl(const ControlSpec& item, QWidget* parent)
{
    // A size button is labelled with its transform length.
    const QString text = SizeOfButton(item.nId) != 0 ? QString::number(SizeOfButton(item.nId))
                         : *item.szText              ? QCoreApplication::translate("CTrevaskDlg", item.szText)
                                                     : QString();
    // Every Kind has a case; the trailing nullptr is reached only for a value outside the enum.
    switch (item.kind) {
    case Kind::Push: {
        // Enter on a focused push button clicks it (the dialog's key handler does that); Qt's
        // default-button machinery stays off, as the template has no default button.
        auto* button = new QPushButton(text, parent);
        button->setAutoDefault(false);
        return button;
    }
    case Kind::Radio:
    case Kind::Check: {
        // Push-like: a button that stays pressed. Enter on it is the dialog's Enter, not a click.
        auto* button = new ToggleButton(text, parent);
        button->setAutoDefault(false);
        return button;
    }
    case Kind::Slider: {
        auto* slider = new WindowSlider(parent);
        slider->setTickPosition(QSlider::NoTicks);
        return slider;
    }
    case Kind::Edit:
        return new QLineEdit(parent);
    case Kind::Static: {
        // The path lines shorten a long path in its middle; the notes are plain labels.
        auto* label = item.nId != 0 ? new PathLabel(parent) : new QLabel(text, parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(item.align);
        // Only labels taller than 12 units wrap: the 24-unit note does, while the 9-unit path
        // lines and the 10-unit factor caption stay on one line.
        label->setWordWrap(item.cy > 12);
        return label;
    }
    case Kind::GroupBox: {
        auto* box = new QGroupBox(text, parent);
        box->setAlignment(item.align);
        // A frame drawn around its sibling controls: it takes no clicks and lies beneath them.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        return box;
    }
    }
    return nullptr;
}

} // namespace

// Builds the widgets in template order, keeping them by id in controls and by index in
// templateOrder; PlaceControls and FitToRoom need it run first, as do Slider1, Slider2 and the
// overview and scroll-bar pointers.
void CTrevaskDlg::CreateControls()
{
    for (const ControlSpec& item : kTemplate) {
        QWidget* w = MakeControl(item, this);
        if (item.nId != 0) {
            w->setObjectName(QString::number(item.nId));
            controls[item.nId] = w;
        }
        // The three boxes are found by their position (7,7), (7,73) and (7,266); moving one of
        // them in kTemplate leaves its pointer unset.
        if (item.kind == Kind::GroupBox && item.x == 7 && item.y == 7)
            pGroup1 = w;
        else if (item.kind == Kind::GroupBox && item.x == 7 && item.y == 73)
            pGroup2 = w;
        else if (item.kind == Kind::GroupBox && item.x == 7 && item.y == 266)
            pGroupResult = w;
        // Radio buttons without a tab stop can still take focus by a click; other controls without
        // one take none.
        if (item.bTabStop)
            w->setFocusPolicy(Qt::StrongFocus);
        else if (item.kind == Kind::Radio)
            w->setFocusPolicy(Qt::ClickFocus);
        else
            w->setFocusPolicy(Qt::NoFocus);
        templateOrder.push_back(w);
    }
    // Boxes come after some of their controls in the template and would be stacked above them;
    // lowering puts every frame beneath.
    for (QWidget* w : templateOrder)
        if (qobject_cast<QGroupBox*>(w))
            w->lower();
    // Tab follows the layout (tab_order.h); the radio buttons are in the chain, each group
    // stopping only at its pressed button.
    std::vector<QRect> groups;
    // stops and stopWidgets run in parallel, so an index returned by LayoutTabOrder names a
    // widget.
    std::vector<QRect> stops;
    std::vector<QWidget*> stopWidgets;
    for (size_t i = 0; i < templateOrder.size(); ++i) {
        const ControlSpec& item = kTemplate[i];
        const QRect r(item.x, item.y, item.cx, item.cy);
        // Only the full-width outer boxes count as groups for Tab; the narrower inner boxes (126
        // and 105 units) are just frames here.
        if (item.kind == Kind::GroupBox && item.cx == kTemplateGroupWidthDlu) {
            groups.push_back(r);
        } else if (item.bTabStop || item.kind == Kind::Radio) {
            stops.push_back(r);
            stopWidgets.push_back(templateOrder[i]);
        }
    }
    // The result is a sequence of stop indices; each consecutive pair is chained with setTabOrder,
    // so the chain follows that sequence.
    const std::vector<int> tabOrder = LayoutTabOrder(groups, stops);
    for (size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(stopWidgets[static_cast<size_t>(tabOrder[i - 1])], stopWidgets[static_cast<size_t>(tabOrder[i])]);

    // Rows are padded with zeros to six entries; the zeros are skipped, leaving three, three and
    // six buttons.
    for (const auto& group : kRadioGroups) {
        auto* buttons = new QButtonGroup(this);
        buttons->setExclusive(true);
        for (int nId : group) {
            if (nId == 0)
                continue;
            auto* button = static_cast<QPushButton*>(controls.at(nId));
            // The control id is the button's id in the group, so the group's checked id is the
            // control id.
            buttons->addButton(button, nId);
            // The dialog's own event filter receives these buttons' key events.
            button->installEventFilter(this); // arrow keys move within the group
        }
        // Tab reaches a group at its pressed button.
        connect(buttons, &QButtonGroup::buttonToggled, this, [this] { UpdateRadioTabStops(); });
        radioGroups.push_back(buttons);
    }
    // Taken from controls.at, which throws should either id be missing from the template.
    Slider1 = static_cast<QSlider*>(controls.at(IDC_SLIDER1));
    Slider2 = static_cast<QSlider*>(controls.at(IDC_SLIDER2));

    // Outside the template: one overview and one information label per file, placed by
    // kOverviewDlu and kInfoDlu rather than by kTemplate.
    for (int i = 0; i < 2; ++i) {
        auto* overview = new WaveOverview(this);
        overview->setObjectName(QStringLiteral("overview%1").arg(i + 1));
        overview->setFocusPolicy(Qt::NoFocus); // its slider is the keyboard's way
        auto* info = new QLabel(this);
        info->setObjectName(QStringLiteral("info%1").arg(i + 1));
        info->setTextFormat(Qt::PlainText);
        info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        info->setFocusPolicy(Qt::NoFocus);
        // The text can be selected with the mouse although the label never takes keyboard focus.
        info->setTextInteractionFlags(Qt::TextSelectableByMouse);
        (i == 0 ? pOverview1 : pOverview2) = overview;
        (i == 0 ? pInfo1 : pInfo2) = info;
    }

    auto* stft = new QPushButton(tr("Синтез по кратковременным спектрам…"), this);
    stft->setObjectName(QStringLiteral("stftButton"));
    stft->setAutoDefault(false);
    stft->setFocusPolicy(Qt::StrongFocus);
    pStftButton = stft;

    // Scroll bars for a screen too small for the whole dialog (hidden otherwise).
    pHScroll = new QScrollBar(Qt::Horizontal, this);
    pVScroll = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {pHScroll, pVScroll}) {
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            scrollOffset = QPoint(pHScroll->value(), pVScroll->value());
            PlaceControls();
        });
    }
}

// Recomputes every geometry from dialog units and the current scroll offset, and fullSize from the
// unscrolled, widened extent.
void CTrevaskDlg::PlaceControls()
{
    const DialogBaseUnits base = BaseUnitsOf(font());
    auto place = [&](QWidget* w, const QRect& dlu) {
        w->setGeometry(DluRectToPixels(dlu, base).translated(-scrollOffset));
    };
    for (size_t i = 0; i < templateOrder.size(); ++i) {
        const ControlSpec& item = kTemplate[i];
        // The widening matches the test that picks Tab groups, so the same boxes are both grouped
        // and widened.
        const bool widened = item.kind == Kind::GroupBox && item.cx == kTemplateGroupWidthDlu;
        place(templateOrder[i], QRect(item.x, item.y, item.cx + (widened ? kExtraWidthDlu : 0), item.cy));
    }
    place(pOverview1, kOverviewDlu[0]);
    place(pOverview2, kOverviewDlu[1]);
    place(pInfo1, kInfoDlu[0]);
    place(pInfo2, kInfoDlu[1]);
    place(pStftButton, kStftButtonDlu);
    // 530 by 350 dialog units in pixels, without any scroll bar.
    fullSize = QSize(DluToPixelsX(kDialogWidthDlu + kExtraWidthDlu, base),
                     DluToPixelsY(kDialogHeightDlu, base));
}

// Re-places with the current font's units, then fits again to the last room given to FitToRoom.
void CTrevaskDlg::ApplyLayout()
{
    PlaceControls();
    FitToRoom(roomLimit);
}

// Example with fullSize 1000×700, room 1000×680 and a 16-pixel bar: needV since 700 > 680, then
// needH since 1000 + 16 > 1000; size 1016×716 is bounded to 1000×680, view is 984×664, ranges
// 0..16 and 0..36.
void CTrevaskDlg::FitToRoom(const QSize& room)
{
    roomLimit = room;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool needH = false;
    bool needV = false;
    // An invalid room, as a default QSize, means no limit: no bars and the dialog at its full
    // size.
    if (room.isValid()) {
        needH = fullSize.width() > room.width();
        needV = fullSize.height() > room.height();
        // The second pass covers one bar stealing room from the other direction, which can make
        // the other bar needed too.
        needH = needH || (needV && fullSize.width() + bar > room.width());
        needV = needV || (needH && fullSize.height() + bar > room.height());
    }
    QSize size = fullSize + QSize(needV ? bar : 0, needH ? bar : 0);
    if (room.isValid())
        size = size.boundedTo(room);
    const QSize view = size - QSize(needV ? bar : 0, needH ? bar : 0);
    {
        // Blocked so a value clamped by the new range does not run PlaceControls in the middle;
        // the offset is read once below.
        const QSignalBlocker blockH(pHScroll);
        const QSignalBlocker blockV(pVScroll);
        pHScroll->setRange(0, std::max(0, fullSize.width() - view.width()));
        pHScroll->setPageStep(view.width());
        pHScroll->setSingleStep(std::max(1, view.width() / 20));
        pVScroll->setRange(0, std::max(0, fullSize.height() - view.height()));
        pVScroll->setPageStep(view.height());
        pVScroll->setSingleStep(std::max(1, view.height() / 20));
    }
    // Each bar lies along the bottom or right edge of the view, outside the area the controls are
    // scrolled in.
    pHScroll->setGeometry(0, view.height(), view.width(), bar);
    pVScroll->setGeometry(view.width(), 0, bar, view.height());
    pHScroll->setVisible(needH);
    pVScroll->setVisible(needV);
    pHScroll->raise();
    pVScroll->raise();
    // The values may have been clamped by the new ranges, so the offset is read back before
    // placing.
    scrollOffset = QPoint(pHScroll->value(), pVScroll->value());
    PlaceControls();
    // Fixed, so the dialog's size changes only through this method.
    setFixedSize(size);
}
