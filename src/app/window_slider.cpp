#include "app/window_slider.h"

#include <QWheelEvent>

WindowSlider::WindowSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

void WindowSlider::wheelEvent(QWheelEvent* event)
{
    constexpr int kNotch = 120; // eighths of a degree per notch of a common wheel
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : -angle.x(); // up or left moves towards the end
    nWheelAngle += invertedControls() ? -delta : delta;
    const int steps = nWheelAngle / kNotch;
    nWheelAngle -= steps * kNotch;
    if (steps != 0)
        setValue(value() + steps * singleStep());
    event->accept();
}
