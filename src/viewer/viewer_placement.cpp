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

// How BestFreePlace chooses among the free rooms that hold a window.
enum class Fit {
    Nearest,        // the most area, then the nearest to the owner's centre
    HalfAtEdge,     // as Nearest, against the room's left edge and, in a room wide enough for
                    // two, half its width, so that the next window finds the other half
    LeastOverOwner, // no higher than need: the least of the owner covered (also against a
                    // room's edges), then the most area
};

// The frame of size full (or less, never below need) in the free room of desk around obstacles
// that Fit prefers; an invalid rectangle when no room holds need.
QRect BestFreePlace(const QRect& desk, const std::vector<QRect>& obstacles, const QRect& owner, const QSize& full,
                    const QSize& need, Fit fit, const QRect& ownerInUse = QRect())
{
    // What covering the owner costs: its part in use first (all of it but the strip it lets be
    // covered), then the rest.
    auto coverOf = [&](const QRect& r) {
        return Overlap(r, ownerInUse) * (int64_t{1} << 24) + Overlap(r, owner);
    };
    const QPoint target = owner.isEmpty() ? desk.center() : owner.center();
    QRect best;
    int64_t bestArea = 0;
    int64_t bestDistance = 0;
    int64_t bestCover = 0;
    for (const QRect& room : FreeRectangles(desk, obstacles)) {
        if (room.width() < need.width() || room.height() < need.height())
            continue;
        // Where it must cover the owner, only as high as it is still read at.
        QSize size = (fit == Fit::LeastOverOwner ? QSize(full.width(), need.height()) : full).boundedTo(room.size());
        // In a room wide enough for two, half of it, so that the next window finds the other half.
        if (fit != Fit::Nearest && room.width() >= 2 * need.width())
            size.setWidth(std::min(size.width(), std::max(need.width(), room.width() / 2)));
        QRect r(QPoint(0, 0), size);
        if (fit == Fit::HalfAtEdge) {
            r.moveTopLeft(room.topLeft());
        } else {
            r.moveCenter(target);
            r = ClampInto(r, room);
        }
        if (fit == Fit::LeastOverOwner) {
            // Against the room's edges too, or centred on the owner; where they cover as much, at
            // the top left, which leaves the most room below its readout for the next window.
            const int xs[] = {room.left(), room.right() - size.width() + 1, r.left()};
            const int ys[] = {room.top(), room.bottom() - size.height() + 1, r.top()};
            QRect bestHere = r;
            bool bFirst = true;
            for (const int x : xs)
                for (const int y : ys) {
                    const QRect c(QPoint(x, y), size);
                    if (bFirst || coverOf(c) < coverOf(bestHere))
                        bestHere = c;
                    bFirst = false;
                }
            r = bestHere;
        }
        const int64_t area = static_cast<int64_t>(size.width()) * size.height();
        const QPoint d = r.center() - target;
        const int64_t distance = static_cast<int64_t>(d.x()) * d.x() + static_cast<int64_t>(d.y()) * d.y();
        const int64_t cover = coverOf(r);
        bool bBetter = false;
        if (!best.isValid())
            bBetter = true;
        else if (fit == Fit::LeastOverOwner && cover != bestCover)
            bBetter = cover < bestCover;
        else
            bBetter = area > bestArea || (area == bestArea && distance < bestDistance);
        if (bBetter) {
            best = r;
            bestArea = area;
            bestDistance = distance;
            bestCover = cover;
        }
    }
    return best;
}

} // namespace

std::vector<QRect> FreeRectangles(const QRect& area, const std::vector<QRect>& obstacles)
{
    std::vector<QRect> free{area};
    for (const QRect& o : obstacles) {
        if (o.isEmpty())
            continue;
        std::vector<QRect> next;
        for (const QRect& f : free) {
            if (!f.intersects(o)) {
                next.push_back(f);
                continue;
            }
            // The parts of f left, right, above and below o (each as large as f allows).
            if (o.left() > f.left())
                next.emplace_back(f.left(), f.top(), o.left() - f.left(), f.height());
            if (o.right() < f.right())
                next.emplace_back(o.right() + 1, f.top(), f.right() - o.right(), f.height());
            if (o.top() > f.top())
                next.emplace_back(f.left(), f.top(), f.width(), o.top() - f.top());
            if (o.bottom() < f.bottom())
                next.emplace_back(f.left(), o.bottom() + 1, f.width(), f.bottom() - o.bottom());
        }
        // Only the maximal ones: a part inside another part is dropped (one of equal ones kept).
        free.clear();
        for (size_t i = 0; i < next.size(); ++i) {
            bool bInside = false;
            for (size_t j = 0; j < next.size() && !bInside; ++j)
                bInside = j != i && next[j].contains(next[i]) && (next[j] != next[i] || j < i);
            if (!bInside)
                free.push_back(next[i]);
        }
    }
    return free;
}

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
    if (q.bAmongOthers && !q.owner.isEmpty()) {
        const QSize need = kMinRoom.expandedTo(least);
        std::vector<QRect> obstacles = q.others;
        if (!q.owner.isEmpty())
            obstacles.push_back(q.owner);
        QRect r = BestFreePlace(desk, obstacles, q.owner, full, need, Fit::Nearest);
        if (!r.isValid()) {
            // Over the owner's strip and the others, below their title bars and readouts; half
            // the width of a wide room, so that the next window has the other half.
            std::vector<QRect> bands;
            for (const QRect& o : q.others)
                bands.emplace_back(o.left(), o.top(), o.width(), std::min(kReadoutBand, o.height()));
            const QRect inUse = q.owner.adjusted(0, 0, 0, -std::min(q.coverableBottom, q.owner.height() - 1));
            std::vector<QRect> withOwner = bands;
            withOwner.push_back(inUse);
            r = BestFreePlace(desk, withOwner, q.owner, full, need, Fit::HalfAtEdge);
            if (!r.isValid())
                r = BestFreePlace(desk, bands, q.owner, full, need, Fit::LeastOverOwner, inUse);
            if (!r.isValid() && !q.controlsLeast.isEmpty()) {
                // Smaller than it is read at, rather than over another's readout.
                const QSize smallest = kMinRoom.expandedTo(Bounded(q.controlsLeast.grownBy(q.frame), desk.size()));
                r = BestFreePlace(desk, bands, q.owner, full, smallest, Fit::LeastOverOwner, inUse);
            }
        }
        if (r.isValid())
            return r.marginsRemoved(q.frame);
    }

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
