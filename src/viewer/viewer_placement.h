// Where a spectrum viewer opens: a pure choice from the screens' available areas, the owner's
// frame, the viewer's index among its owner's viewers and the place it had last time.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <vector>

namespace placement {

// Offset between the places of viewers 0, 1, 2 ... so that each one's title bar shows.
inline constexpr int kCascade = 32;
// A viewer's frame takes at most this share (in per cent) of its screen's width and of its height,
// so that the owner and the desktop stay reachable beside it.
inline constexpr int kMaxSharePercent = 85;
// The smallest frame a cascaded viewer is shrunk to.
inline constexpr QSize kMinBeside{320, 200};
// The smallest room beside the owner a viewer is placed in; a side with less room is not used. A
// spectrum needs the height for its level axis as much as the width for its frequencies: a strip
// lower than this leaves a plot too flat to read.
inline constexpr QSize kMinRoom{320, 300};

// The least client sizes at which a window is still read at a glance, the rule's floor wherever the
// screen holds them: a spectrum viewer's plot at least 240 pixels high under its readout (with the
// frequency axis, 320 in all) and 480 wide; a time-frequency window's picture at least 240 high
// under its controls and above its axis and readout (400 in all) and 640 wide, with its colour bar.
inline constexpr QSize kReadableViewer{480, 320};
inline constexpr QSize kReadableSpectrogram{640, 400};
// Rows at the top of each of the owner's windows (title bar, then a viewer's readout or a
// time-frequency window's controls) that another of its windows never covers.
inline constexpr int kReadoutBand = 96;

struct PlaceRequest {
    std::vector<QRect> screens; // available areas of all screens (at least one)
    QRect desk;                 // available area of the owner's screen (one of screens)
    QRect owner;                // the owner's frame; empty when the owner is not shown
    QMargins frame;             // the window frame around a viewer's client area (title bar on top)
    QSize wanted;               // the client size the viewer is made with
    QSize least;                // the smallest client size it can take (its minimum); empty: none
    // Among others: the smallest client size its controls allow, below least (which then is the
    // size it is read at); taken where least would cover another window's title bar or readout.
    QSize controlsLeast;
    int index = 0;              // 0 for the first viewer, 1 for the second ...
    QRect remembered;           // client rectangle of the last run; invalid when none
    int coverableBottom = 0;    // rows at the bottom of the owner's frame a viewer may cover
    // True when others lists the frames of the owner's other windows already shown (maybe none):
    // they then take the place of the index's cascade, see PlaceViewer.
    bool bAmongOthers = false;
    std::vector<QRect> others;
};

// The client rectangle for the viewer. Its frame (client plus frame margins) always lies inside
// one screen's available area, so the title bar can be reached, and is never wider or higher than
// kMaxSharePercent of that area unless the viewer's least size needs more.
// - A remembered rectangle keeps its place and size as far as that allows: it goes onto the screen
//   it overlaps most (the owner's screen when it overlaps none), shrunk and moved just enough.
// - Otherwise the viewer goes into the widest room beside the owner (right, left, below or above
//   it, on the owner's screen) that holds at least kMinRoom and the viewer's least size, shrunk
//   to that room (never below its least size), and clear of the owner; where no side has that
//   room, it goes below the owner over the strip the owner lets it cover (coverableBottom) when
//   that makes room enough, else where it covers the least of the owner.
//   Without an owner frame it is centred on desk.
// - Viewer i then stands (i * kCascade, i * kCascade) further right and down, shrunk to keep
//   within the same room while at least kMinBeside (or its first size) and its least size remain;
//   otherwise moved back into the room as a whole, or up and left where the room allows no other
//   place.
// - Among the owner's other windows (bAmongOthers, their frames in others) the viewer takes, instead, the room of
//   the owner's screen that neither the owner nor any of them covers and that gives it the most
//   area (at least kMinRoom and its least size), shrunk to it and as near the owner as it allows.
//   Where no such room is left, it cascades over the strip the owner lets it cover and over the
//   other windows, but never over their top kReadoutBand rows (their title bars and readouts):
//   in the largest room that leaves those and the rest of the owner free; failing that, those
//   bands alone, the least of the owner covered; failing that, the same down to controlsLeast;
//   failing that, as without others.
QRect PlaceViewer(const PlaceRequest& request);

// The maximal rectangles of area that none of obstacles covers (the parts of area left free).
std::vector<QRect> FreeRectangles(const QRect& area, const std::vector<QRect>& obstacles);

} // namespace placement
