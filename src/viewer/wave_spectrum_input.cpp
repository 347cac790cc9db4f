// The viewer's input: the mouse and keys that move the cursor, the wheel and the scroll bar.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "viewer/scroll_codes.h"
#include "viewer/wave_spectrum.h"

void CWaveSpectrum::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (PlotRect().contains(p))
        MoveCursorToX(p.x());
    else
        SetCursorBin(-1);
    QWidget::mouseMoveEvent(event);
}

void CWaveSpectrum::leaveEvent(QEvent* event)
{
    SetCursorBin(-1);
    QWidget::leaveEvent(event);
}

void CWaveSpectrum::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    const int d = delta.y() != 0 ? delta.y() : delta.x();
    if (d == 0) {
        event->ignore();
        return;
    }
    // In fit mode the scroll request only repaints.
    const int before = ScrollPos();
    OnHScroll(scroll::kThumbTrack, ScrollPosAfterWheel(d, PlotRect().width(), ScrollPos()));
    // The cursor stays under the mouse: on the bin that is there now that the view has moved.
    if (ScrollPos() != before && CursorBin() >= 0)
        MoveCursorToX(static_cast<int>(event->position().x()));
    event->accept();
}

void CWaveSpectrum::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close(); // as the close box: hidden, kept with its settings
        event->accept();
        return;
    }
    const int nBins = BinCount();
    CursorKey key;
    switch (event->key()) {
    case Qt::Key_Left:
        key = CursorKey::Left;
        break;
    case Qt::Key_Right:
        key = CursorKey::Right;
        break;
    case Qt::Key_Home:
        key = CursorKey::Home;
        break;
    case Qt::Key_End:
        key = CursorKey::End;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (nBins <= 0 || bCleared) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (key == CursorKey::Home)
        OnHScroll(scroll::kLeft, 0);
    else if (key == CursorKey::End)
        OnHScroll(scroll::kRight, 0);
    const int k = CursorBinAfterKey(key, CursorBin(), nBins, LargestBinShown());
    if (bPixelMode) {
        // Scrolled so that the cursor stays in view.
        const int p = ScrollPosShowingBin(k, ScrollPos(), PlotRect().width());
        if (p != ScrollPos())
            OnHScroll(scroll::kThumbTrack, p);
    }
    SetCursorBin(k);
    event->accept();
}

void CWaveSpectrum::OnHScroll(int nSBCode, int nPos)
{
    if (bPixelMode) {
        const int p = scroll::NewPosition(nSBCode, pScrollBar->value(), nPos, BinCount(), PlotRect().width());
        pScrollBar->setValue(p); // the bar keeps the value within its range (0 for a negative p)
    }
    InvalidatePlot();
}

// The scroll bar has moved its slider position for an action but not yet its value: put the
// position back and let OnHScroll decide where the bar goes.
void CWaveSpectrum::OnSliderAction(int action)
{
    const int nThumb = pScrollBar->sliderPosition();
    pScrollBar->setSliderPosition(pScrollBar->value());
    OnHScroll(scroll::CodeForSliderAction(action), nThumb);
}

void CWaveSpectrum::OnSliderReleased() { OnHScroll(scroll::kThumbPosition, pScrollBar->sliderPosition()); }
