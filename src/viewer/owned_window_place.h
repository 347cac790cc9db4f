// Where a window that a dialog owns opens, from the screens as Qt reports them: the rule of
// placement::PlaceViewer applied to the owner's frame, the window's frame and its least size.
#pragma once

#include <QRect>

class QWidget;

namespace placement {

// Sets the geometry of window (a top-level window whose parent is its owner): the index-th of the
// owner's windows in the cascade, or the remembered client rectangle when it is valid. The window's
// least size is its minimum size or its layout's, whichever is larger.
void PlaceOwnedWindow(QWidget& window, int index, const QRect& remembered = QRect());

} // namespace placement
