#include "viewer/viewer_placement.h"

#include <algorithm>
#include <cstdint>

namespace placement {

namespace {

// Moves r into desk (r is no larger than desk).
QRect ClampInto(QRect r, const QRect& desk)
{
    r.moveLeft(std::max(desk.left(), std::min(r.left(), desk.right() - r.width() + 1)));
    r.moveTop(std::max(desk.top(), std::min(r.top(), desk.bottom() - r.height() + 1)));
    return r;
}

int64_t Overlap(const QRect& a, const QRect& b)
{
    const QRect i = a.intersected(b);
    return i.isEmpty() ? 0 : static_cast<int64_t>(i.width()) * i.height();
}

} // namespace

QRect PlaceViewer(const QRect& desk, const QRect& owner, QSize wanted, const std::vector<QRect>& others)
{
    const QSize size(std::max(1, std::min(wanted.width(), desk.width())),
                     std::max(1, std::min(wanted.height(), desk.height())));
    QRect best;
    if (owner.isEmpty()) {
        best = QRect(QPoint(0, 0), size);
        best.moveCenter(desk.center());
        best = ClampInto(best, desk);
    } else {
        const QPoint c = owner.center();
        const QRect candidates[] = {
            QRect(QPoint(c.x() - size.width() / 2, owner.bottom() + 1), size), // below
            QRect(QPoint(c.x() - size.width() / 2, owner.top() - size.height()), size), // above
            QRect(QPoint(owner.right() + 1, c.y() - size.height() / 2), size), // right
            QRect(QPoint(owner.left() - size.width(), c.y() - size.height() / 2), size), // left
        };
        int64_t bestOverlap = -1;
        for (const QRect& candidate : candidates) {
            const QRect r = ClampInto(candidate, desk);
            const int64_t o = Overlap(r, owner);
            if (bestOverlap < 0 || o < bestOverlap) {
                best = r;
                bestOverlap = o;
            }
        }
    }
    // Off the corners of the others; each step goes on, so a few tries always end.
    for (size_t tries = 0; tries <= others.size(); ++tries) {
        const bool clash = std::any_of(others.begin(), others.end(),
                                       [&](const QRect& o) { return o.topLeft() == best.topLeft(); });
        if (!clash)
            break;
        QRect moved = best.translated(kCascade, kCascade);
        if (!desk.contains(moved))
            moved = best.translated(-kCascade, -kCascade);
        best = ClampInto(moved, desk);
    }
    return best;
}

bool FitsOnAScreen(const QRect& rect, const std::vector<QRect>& screens)
{
    if (rect.isEmpty())
        return false;
    return std::any_of(screens.begin(), screens.end(), [&](const QRect& s) { return s.contains(rect); });
}

} // namespace placement
