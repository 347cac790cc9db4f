#include "app/toggle_button.h"

#include <QApplication>
#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

ToggleButton::ToggleButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setCheckable(true);
    connect(this, &QAbstractButton::toggled, this, [this] { UpdateLook(); });
    UpdateLook();
}

void ToggleButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    // A new style or a new palette of the window: the pressed look is taken from it again.
    if (!bUpdating && (event->type() == QEvent::StyleChange || event->type() == QEvent::ParentChange))
        UpdateLook();
}

void ToggleButton::UpdateLook()
{
    bUpdating = true;
    // Only the two roles are set while pressed; every other role, and both when released, are
    // the window's.
    QPalette look;
    if (isChecked()) {
        const QPalette inherited = parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            look.setColor(group, QPalette::Button, inherited.color(group, QPalette::Highlight));
            look.setColor(group, QPalette::ButtonText, inherited.color(group, QPalette::HighlightedText));
        }
    }
    setPalette(look);
    bUpdating = false;
}

void ToggleButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (isChecked()) {
        // Drawn as a button held down and filled with the palette's button colour (the highlight,
        // see UpdateLook): some styles draw a pressed toggle with a pattern or a faint shade of
        // their own, which hides which button is pressed.
        option.state &= ~QStyle::State_On;
        option.state |= QStyle::State_Sunken;
    }
    painter.drawControl(QStyle::CE_PushButton, option);
}
