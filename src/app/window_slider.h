// The slider of an analysis window: a horizontal QSlider whose mouse wheel moves it by its arrow
// step (one step per notch; finer wheels add up to whole notches), not by Qt's three steps.
#pragma once

#include <QSlider>

class WindowSlider : public QSlider {
public:
    explicit WindowSlider(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    int nWheelAngle = 0; // eighths of a degree not yet turned into a step
};
