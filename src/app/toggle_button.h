// A push button that stays pressed (the dialog's push-like radio buttons and check box), drawn in
// the highlight colour while pressed, so that which one is pressed shows plainly in every style.
#pragma once

#include <QPushButton>

class ToggleButton : public QPushButton {
    Q_OBJECT

public:
    ToggleButton(const QString& text, QWidget* parent);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The palette for the pressed or released state, from the palette the button inherits.
    void UpdateLook();
    bool bUpdating = false;
};
