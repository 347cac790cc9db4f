// The viewer as a window: where it is placed, what it keeps between runs, and how it resizes,
// shows and closes.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "viewer/viewer_menu.h"
#include "viewer/owned_window_place.h"
#include "viewer/wave_spectrum.h"

void CWaveSpectrum::CenterOnOwner()
{
    const QWidget* owner = parentWidget();
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desk = screen->availableGeometry();
    const QRect area = owner && owner->isVisible() ? owner->frameGeometry() : desk;
    QPoint topLeft = area.center() - QPoint(width() / 2, height() / 2);
    // Kept on the screen where it fits, like a centred dialog; the top-left corner wins otherwise.
    topLeft.setX(std::max(desk.left(), std::min(topLeft.x(), desk.left() + desk.width() - width())));
    topLeft.setY(std::max(desk.top(), std::min(topLeft.y(), desk.top() + desk.height() - height())));
    move(topLeft);
}

void CWaveSpectrum::PlaceForShow()
{
    if (bPlaced)
        return;
    bPlaced = true;
    // Cascaded in the order the owner made its viewers.
    int index = 0;
    if (const QWidget* owner = parentWidget()) {
        const QList<CWaveSpectrum*> viewers = owner->findChildren<CWaveSpectrum*>(Qt::FindDirectChildrenOnly);
        index = std::max(0, static_cast<int>(viewers.indexOf(this)));
    }
    placement::PlaceOwnedWindow(*this, index, savedGeometry);
}

void CWaveSpectrum::SaveState(QSettings& settings) const
{
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("amplitudeMode"), bAmplitudeMode);
    settings.setValue(QStringLiteral("pixelMode"), bPixelMode);
    settings.setValue(QStringLiteral("rangeDB"), nRangeDB);
    if (bPlaced)
        settings.setValue(QStringLiteral("geometry"), geometry());
    settings.endGroup();
}

void CWaveSpectrum::RestoreState(QSettings& settings)
{
    settings.beginGroup(objectName());
    bAmplitudeMode = settings.value(QStringLiteral("amplitudeMode"), bAmplitudeMode).toBool();
    const int range = settings.value(QStringLiteral("rangeDB"), nRangeDB).toInt();
    if (IsRangeDB(range))
        nRangeDB = range;
    if (settings.value(QStringLiteral("pixelMode"), false).toBool() && !bPixelMode)
        OnCommand(viewer_menu::kPixelMode); // as if turned on: the scroll range of this N, position 0
    const QRect r = settings.value(QStringLiteral("geometry")).toRect();
    if (r.isValid())
        savedGeometry = r;
    settings.endGroup();
    InvalidatePlot();
}

void CWaveSpectrum::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        PlaceForShow();
        // The owner keeps the window (and destroys it) but does not hold it above itself: the
        // window system may raise the owner over it. Done before the window is mapped.
        if (QWindow* handle = windowHandle())
            handle->setTransientParent(nullptr);
    }
    QWidget::showEvent(event);
}

void CWaveSpectrum::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutScrollBar();
    InvalidatePlot();
}

void CWaveSpectrum::LayoutScrollBar()
{
    const int h = pScrollBar->sizeHint().height();
    pScrollBar->setGeometry(0, height() - h, width(), h);
    // The bar's own page step sizes its thumb; paging itself goes through OnHScroll.
    const int page = PlotRect().width() / 2;
    pScrollBar->setPageStep(page > 0 ? page : 1);
}

void CWaveSpectrum::closeEvent(QCloseEvent* event)
{
    // The close box only hides the window: without WA_DeleteOnClose an accepted close hides the
    // widget and keeps it with all its settings, and the dialog shows it again. The close is
    // accepted rather than refused, since a refused close of any window makes Qt cancel
    // QCoreApplication::quit().
    hide();
    event->accept();
}
