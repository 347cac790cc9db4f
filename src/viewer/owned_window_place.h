// Where a window that a dialog owns opens, from the screens as Qt reports them: the rule of
// placement::PlaceViewer applied to the owner's frame, the window's frame and its least size.
#pragma once

#include <QRect>

class QWidget;

namespace placement {

// An owner that lets its windows cover a strip at the bottom of its frame where the screen leaves
// no room beside it: the part of it least needed while those windows are in use.
class CoverableOwner {
public:
    // Rows at the bottom of the owner's frame, in device-independent pixels; 0 for none.
    virtual int CoverableBottom() const = 0;

protected:
    ~CoverableOwner() = default;
};

// Sets the geometry of window (a top-level window whose parent is its owner): the index-th of the
// owner's windows in the cascade, or the remembered client rectangle when it is valid. An owner that
// is a CoverableOwner may have its strip covered. The window's least size is its minimum size or
// its layout's, whichever is larger.
void PlaceOwnedWindow(QWidget& window, int index, const QRect& remembered = QRect());

} // namespace placement
