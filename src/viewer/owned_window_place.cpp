#include "viewer/owned_window_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "viewer/viewer_placement.h"

namespace placement {

namespace {

// A title bar and borders, in device-independent pixels, when the window system tells none.
constexpr QMargins kAssumedFrame{2, 30, 2, 2};

} // namespace

void PlaceOwnedWindow(QWidget& window, int index, const QRect& remembered)
{
    PlaceRequest request;
    for (const QScreen* s : QGuiApplication::screens())
        request.screens.push_back(s->availableGeometry());
    const QWidget* owner = window.parentWidget();
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen || request.screens.empty())
        return;
    request.desk = screen->availableGeometry();
    const bool bOwnerShown = owner && owner->isVisible();
    if (bOwnerShown) {
        request.owner = owner->frameGeometry();
        if (const auto* coverable = dynamic_cast<const CoverableOwner*>(owner))
            request.coverableBottom = coverable->CoverableBottom();
    }
    // The frame the window system puts around the window; before the window has been shown it is
    // not known yet, and the owner's frame is the best guess.
    auto marginsOf = [](const QWidget& w) {
        const QRect f = w.frameGeometry();
        const QRect g = w.geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    };
    request.frame = marginsOf(window);
    if (request.frame.isNull() && bOwnerShown)
        request.frame = marginsOf(*owner);
    // Some window systems tell a frame only once the window has been mapped (X11 before its
    // first expose): room for a title bar and borders is kept anyway, so that the title bar of a
    // window placed at a screen's top edge stays on the screen.
    if (request.frame.isNull())
        request.frame = kAssumedFrame;
    request.wanted = window.size();
    // The controls' sizes as they will be shown, in the style and font they take when polished,
    // and no less than the window is read at.
    window.ensurePolished();
    const QSize hint = window.minimumSizeHint();
    const QSize readable = window.inherits("SpectrogramWindow") ? kReadableSpectrogram : kReadableViewer;
    request.controlsLeast = (hint.isValid() ? hint : QSize(0, 0)).expandedTo(window.minimumSize());
    request.least = request.controlsLeast.expandedTo(readable);
    request.wanted = request.wanted.expandedTo(readable);
    // The owner's other windows on the screen, so that this one takes the room they leave.
    if (bOwnerShown) {
        request.bAmongOthers = true;
        for (const QObject* child : owner->children()) {
            const auto* w = qobject_cast<const QWidget*>(child);
            if (w && w != &window && w->isWindow() && w->isVisible() && !w->isMinimized())
                request.others.push_back(w->frameGeometry());
        }
    }
    request.index = index;
    request.remembered = remembered;
    window.setGeometry(PlaceViewer(request));
}

} // namespace placement
