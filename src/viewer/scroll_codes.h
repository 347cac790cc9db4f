// Horizontal scrolling of a spectrum viewer in pixel mode: the scroll codes, how the scroll bar's
// actions map onto them, and the new position each code gives.
#pragma once

namespace scroll {

// The scroll codes of a horizontal scroll request, with their historical numbers.
enum Code : int {
    kLineLeft = 0,      // one bin left
    kLineRight = 1,     // one bin right
    kPageLeft = 2,      // half the client width left
    kPageRight = 3,     // half the client width right
    kThumbPosition = 4, // thumb released at a position
    kThumbTrack = 5,    // thumb being dragged to a position
    kLeft = 6,          // to the first bin
    kRight = 7,         // to the last bin
    kEndScroll = 8,     // end of a scroll action: position unchanged
};

// The code for a QAbstractSlider::SliderAction value (kEndScroll for SliderNoAction and any value
// without a code). The release of the thumb is kThumbPosition and has no action of its own.
int CodeForSliderAction(int action);

// The new scroll position in pixel mode.
//   nCode   a scroll code (any other value leaves the position as it is)
//   nPos    the current position p
//   nThumb  the thumb position carried by kThumbPosition and kThumbTrack
//   nBins   H = N/2
//   nClientWidth  w, the width of the plot area in pixels
// The position from the code is clamped: below 0 it becomes 0, then above H - w it becomes H - w;
// so when the plot area is wider than H the result is negative (the scroll bar holds 0 then).
int NewPosition(int nCode, int nPos, int nThumb, int nBins, int nClientWidth);

} // namespace scroll
