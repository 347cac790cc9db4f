#include "viewer/viewer_placement.h"

#include <algorithm>
#include <cstdint>

namespace placement {

namespace {

// Moves r into area (r is no larger than area).
QRect ClampInto(QRect r, const QRect& area)
{
    r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() - r.width() + 1)));
    r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() - r.height() + 1)));
    return r;
}

int64_t Overlap(const QRect& a, const QRect& b)
{
    const QRect i = a.intersected(b);
    return i.isEmpty() ? 0 : static_cast<int64_t>(i.width()) * i.height();
}

// The largest frame a viewer may have on a screen whose available area is area.
QSize CapFor(const QRect& area)
{
    return QSize(std::max(1, area.width() * kMaxSharePercent / 100),
                 std::max(1, area.height() * kMaxSharePercent / 100));
}

QSize Bounded(const QSize& size, const QSize& cap)
{
    return size.boundedTo(cap).expandedTo(QSize(1, 1));
}

enum class Side { Right, Left, Below, Above };

// The part of desk on one side of the owner's frame.
QRect RoomBeside(Side side, const QRect& desk, const QRect& owner)
{
    switch (side) {
    case Side::Right:
        return QRect(QPoint(std::max(owner.right() + 1, desk.left()), desk.top()), desk.bottomRight());
    case Side::Left:
        return QRect(desk.topLeft(), QPoint(std::min(owner.left() - 1, desk.right()), desk.bottom()));
    case Side::Below:
        return QRect(QPoint(desk.left(), std::max(owner.bottom() + 1, desk.top())), desk.bottomRight());
    case Side::Above:
        return QRect(desk.topLeft(), QPoint(desk.right(), std::min(owner.top() - 1, desk.bottom())));
    }
    return QRect();
}

// A frame of size in room, against the owner's side and centred on the owner along it.
QRect PlaceInRoom(Side side, const QRect& room, const QRect& owner, const QSize& size)
{
    QRect r(QPoint(0, 0), size);
    const QPoint c = owner.center();
    switch (side) {
    case Side::Right:
        r.moveTopLeft(QPoint(room.left(), c.y() - size.height() / 2));
        break;
    case Side::Left:
        r.moveTopLeft(QPoint(room.right() - size.width() + 1, c.y() - size.height() / 2));
        break;
    case Side::Below:
        r.moveTopLeft(QPoint(c.x() - size.width() / 2, room.top()));
        break;
    case Side::Above:
        r.moveTopLeft(QPoint(c.x() - size.width() / 2, room.bottom() - size.height() + 1));
        break;
    }
    return ClampInto(r, room);
}

} // namespace

QRect PlaceViewer(const PlaceRequest& q)
{
    const QRect desk = q.desk.isValid() ? q.desk : (q.screens.empty() ? QRect(0, 0, 800, 600) : q.screens.front());

    if (q.remembered.isValid() && !q.remembered.isEmpty()) {
        QRect f = q.remembered.marginsAdded(q.frame);
        QRect screen = desk;
        int64_t most = 0;
        for (const QRect& s : q.screens) {
            const int64_t o = Overlap(f, s);
            if (o > most) {
                most = o;
                screen = s;
            }
        }
        f.setSize(Bounded(f.size(), CapFor(screen)));
        return ClampInto(f, screen).marginsRemoved(q.frame);
    }

    // The least frame: the viewer's own least size, within the screen (the window system keeps a
    // window's minimum anyway, and a frame beyond the screen would hide its title bar).
    const QSize least = q.least.isEmpty() ? QSize(1, 1) : Bounded(q.least.grownBy(q.frame), desk.size());
    const QSize full = Bounded(q.wanted.grownBy(q.frame), CapFor(desk)).expandedTo(least);
    QRect base;
    QRect room = desk; // where the cascade stays
    if (q.owner.isEmpty()) {
        base = QRect(QPoint(0, 0), full);
        base.moveCenter(desk.center());
        base = ClampInto(base, desk);
    } else {
        int64_t bestArea = 0;
        for (Side side : {Side::Right, Side::Left, Side::Below, Side::Above}) {
            const QRect beside = RoomBeside(side, desk, q.owner);
            const QSize need = kMinRoom.expandedTo(least);
            if (!beside.isValid() || beside.width() < need.width() || beside.height() < need.height())
                continue;
            const QSize size = full.boundedTo(beside.size());
            const int64_t area = static_cast<int64_t>(size.width()) * size.height();
            if (area > bestArea) {
                bestArea = area;
                base = PlaceInRoom(side, beside, q.owner, size);
                room = beside;
            }
        }
        if (bestArea == 0 && q.coverableBottom > 0) {
            // No room beside: below, over the strip of the owner that is least needed meanwhile.
            const QRect uncovered = q.owner.adjusted(0, 0, 0, -std::min(q.coverableBottom, q.owner.height() - 1));
            const QRect below = RoomBeside(Side::Below, desk, uncovered);
            const QSize need = kMinRoom.expandedTo(least);
            if (below.isValid() && below.width() >= need.width() && below.height() >= need.height()) {
                const QSize size = full.boundedTo(below.size());
                bestArea = static_cast<int64_t>(size.width()) * size.height();
                base = PlaceInRoom(Side::Below, below, uncovered, size);
                room = below;
            }
        }
        if (bestArea == 0) {
            // No room beside: the place that covers the least of the owner.
            int64_t leastCover = -1;
            for (Side side : {Side::Right, Side::Left, Side::Below, Side::Above}) {
                QRect r(QPoint(0, 0), full);
                const QPoint c = q.owner.center();
                switch (side) {
                case Side::Right: r.moveTopLeft(QPoint(q.owner.right() + 1, c.y() - full.height() / 2)); break;
                case Side::Left: r.moveTopLeft(QPoint(q.owner.left() - full.width(), c.y() - full.height() / 2)); break;
                case Side::Below: r.moveTopLeft(QPoint(c.x() - full.width() / 2, q.owner.bottom() + 1)); break;
                case Side::Above: r.moveTopLeft(QPoint(c.x() - full.width() / 2, q.owner.top() - full.height())); break;
                }
                r = ClampInto(r, desk);
                const int64_t cover = Overlap(r, q.owner);
                if (leastCover < 0 || cover < leastCover) {
                    leastCover = cover;
                    base = r;
                }
            }
        }
    }

    QRect r = base;
    if (q.index > 0) {
        const int d = q.index * kCascade;
        // Further right and down, shrunk to stay in the room while the viewer is still of use
        // there; otherwise the whole size kept in the room (moved back where it ends) and, where
        // the room leaves no other place at all, left and up instead.
        r = base.translated(d, d);
        r.setRight(std::min(r.right(), room.right()));
        r.setBottom(std::min(r.bottom(), room.bottom()));
        const QSize useful = kMinBeside.boundedTo(base.size()).expandedTo(least);
        if (r.width() < useful.width() || r.height() < useful.height()) {
            r = ClampInto(base.translated(d, d), room);
            if (r.topLeft() == base.topLeft())
                r = ClampInto(base.translated(-d, -d), desk);
        }
    }
    return r.marginsRemoved(q.frame);
}

} // namespace placement
