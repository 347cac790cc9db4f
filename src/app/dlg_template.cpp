// The controls of template 102: kinds, texts, groups, tab order and geometry in dialog units.
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "app/dialog_units.h"
#include "app/dlg_ids.h"
#include "app/trevask_dlg.h"

namespace {

enum class Kind { Push, Radio, Check, Slider, Edit, Static, GroupBox };

struct ControlSpec {
    int nId; // 0 for controls without an id of their own
    Kind kind;
    const char* szText;
    int x, y, cx, cy; // dialog units
    Qt::Alignment align;
    bool bTabStop;
};

constexpr Qt::Alignment kRightVCentre = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kLeftTop = Qt::AlignLeft | Qt::AlignTop;

// Template order, which is also the order of tab stops.
const ControlSpec kTemplate[] = {
    {IDC_OPEN1, Kind::Push, "Открыть файл", 286, 35, 57, 12, {}, true},
    {IDC_PLAY1, Kind::Push, "Воспроизвести", 220, 35, 62, 12, {}, true},
    {IDC_OPEN2, Kind::Push, "Открыть файл", 286, 102, 57, 12, {}, true},
    {IDC_PLAY2, Kind::Push, "Воспроизвести", 220, 102, 62, 12, {}, true},
    {IDC_SYNTH, Kind::Push, "Синтезировать новый звуковой сигнал !", 12, 291, 181, 27, {}, true},
    {IDC_PLAYSYNTH, Kind::Push, "Воспроизвести", 208, 291, 88, 27, {}, true},
    {IDC_SHOWSYNTH, Kind::Push, "Показать спектр", 208, 322, 88, 12, {}, true},
    {IDC_AMPL1, Kind::Radio, "амплитудный", 17, 45, 66, 12, {}, false},
    {IDC_AMPL2, Kind::Radio, "амплитудный", 17, 112, 66, 12, {}, false},
    {IDC_AMPL0, Kind::Radio, "амплитудный", 17, 156, 66, 12, {}, false},
    {IDC_PHASE1, Kind::Radio, "фазовый", 89, 45, 44, 12, {}, false},
    {IDC_PHASE2, Kind::Radio, "фазовый", 89, 112, 44, 12, {}, false},
    {IDC_PHASE0, Kind::Radio, "фазовый", 89, 156, 44, 12, {}, false},
    {IDC_N65536, Kind::Radio, "65536", 225, 219, 28, 12, {}, false},
    {IDC_N16384, Kind::Radio, "16384", 225, 233, 28, 12, {}, false},
    {IDC_N4096, Kind::Radio, "4096", 258, 219, 28, 12, {}, false},
    {IDC_N1024, Kind::Radio, "1024", 258, 233, 28, 12, {}, false},
    {IDC_N256, Kind::Radio, "256", 291, 219, 28, 12, {}, false},
    {IDC_N64, Kind::Radio, "64", 291, 233, 28, 12, {}, false},
    {IDC_SHOW1, Kind::Push, "Показать спектр", 143, 45, 72, 12, {}, true},
    {0, Kind::GroupBox, "Первый звуковой файл", 7, 7, 344, 59, Qt::AlignRight, false},
    {0, Kind::GroupBox, "Второй звуковой файл", 7, 73, 344, 61, Qt::AlignRight, false},
    {IDC_PATH1, Kind::Static, "", 12, 18, 333, 9, kRightVCentre, false},
    {IDC_PATH2, Kind::Static, "", 12, 84, 333, 9, kRightVCentre, false},
    {0, Kind::GroupBox, "От него для синтеза взять спектр", 12, 31, 126, 30, Qt::AlignLeft, false},
    {0, Kind::GroupBox, "От него для синтеза взять спектр", 12, 98, 126, 30, Qt::AlignHCenter, false},
    {0, Kind::GroupBox, "Дополнительные условия для синтезируемого (нового) звукового файла", 7, 194,
     344, 61, Qt::AlignRight, false},
    {IDC_SYNTHPATH, Kind::Static, "", 12, 276, 333, 9, kRightVCentre, false},
    {0, Kind::GroupBox, "Размерность FFT", 219, 208, 105, 40, Qt::AlignHCenter, false},
    {IDC_SLIDER2, Kind::Slider, "", 222, 118, 123, 12, {}, true},
    {ID_HELP, Kind::Push, "?", 319, 291, 26, 27, {}, true},
    {IDC_SLIDER1, Kind::Slider, "", 222, 50, 123, 12, {}, true},
    {IDC_SHOW2, Kind::Push, "Показать спектр", 143, 112, 72, 12, {}, true},
    {IDC_INVERT, Kind::Check, "Изменить знак фазового спектра", 12, 232, 170, 12, {}, true},
    {0, Kind::Static, "Прибавить к фазовому спектру 2*PI*F *", 12, 213, 138, 10, kLeftTop, false},
    {IDC_FACTOR, Kind::Edit, "", 150, 211, 31, 12, {}, true},
    {0, Kind::GroupBox, "Особый случай - очистить амплитудный или фазовый спектр", 7, 142, 344, 44,
     Qt::AlignRight, false},
    {0, Kind::Static,
     "В этом случае амплитудный спектр приравнивается единице на всех частотах, а фазовый - "
     "приравнивается нулю.",
     148, 155, 193, 24, kLeftTop, false},
    {0, Kind::GroupBox, "Синтезируемый (новый) звуковой файл", 7, 266, 344, 75, Qt::AlignRight,
     false},
};

constexpr int kDialogWidthDlu = 358;
// The box of the synthesised file has a second row, for its spectrum button.
constexpr int kDialogHeightDlu = 350;

// The three radio groups: each switches within itself.
const int kRadioGroups[][6] = {
    {IDC_AMPL1, IDC_AMPL2, IDC_AMPL0, 0, 0, 0},
    {IDC_PHASE1, IDC_PHASE2, IDC_PHASE0, 0, 0, 0},
    {IDC_N65536, IDC_N16384, IDC_N4096, IDC_N1024, IDC_N256, IDC_N64},
};

QWidget* MakeControl(const ControlSpec& item, QWidget* parent)
{
    const QString text = QString::fromUtf8(item.szText);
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
        auto* button = new QPushButton(text, parent);
        button->setCheckable(true);
        button->setAutoDefault(false);
        return button;
    }
    case Kind::Slider: {
        auto* slider = new QSlider(Qt::Horizontal, parent);
        slider->setTickPosition(QSlider::NoTicks);
        return slider;
    }
    case Kind::Edit:
        return new QLineEdit(parent);
    case Kind::Static: {
        auto* label = new QLabel(text, parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(item.align);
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

void CTrevaskDlg::CreateControls()
{
    for (const ControlSpec& item : kTemplate) {
        QWidget* w = MakeControl(item, this);
        if (item.nId != 0) {
            w->setObjectName(QString::number(item.nId));
            controls[item.nId] = w;
        }
        if (item.bTabStop)
            w->setFocusPolicy(Qt::StrongFocus);
        else if (item.kind == Kind::Radio)
            w->setFocusPolicy(Qt::ClickFocus);
        else
            w->setFocusPolicy(Qt::NoFocus);
        templateOrder.push_back(w);
    }
    for (QWidget* w : templateOrder)
        if (qobject_cast<QGroupBox*>(w))
            w->lower();
    for (size_t i = 1; i < templateOrder.size(); ++i)
        setTabOrder(templateOrder[i - 1], templateOrder[i]);

    for (const auto& group : kRadioGroups) {
        auto* buttons = new QButtonGroup(this);
        buttons->setExclusive(true);
        for (int nId : group)
            if (nId != 0)
                buttons->addButton(static_cast<QPushButton*>(controls.at(nId)), nId);
    }
    Slider1 = static_cast<QSlider*>(controls.at(IDC_SLIDER1));
    Slider2 = static_cast<QSlider*>(controls.at(IDC_SLIDER2));
}

void CTrevaskDlg::ApplyLayout()
{
    const DialogBaseUnits base = BaseUnitsOf(font());
    for (size_t i = 0; i < templateOrder.size(); ++i) {
        const ControlSpec& item = kTemplate[i];
        templateOrder[i]->setGeometry(
            DluRectToPixels(QRect(item.x, item.y, item.cx, item.cy), base));
    }
    setFixedSize(DluToPixelsX(kDialogWidthDlu, base), DluToPixelsY(kDialogHeightDlu, base));
}
