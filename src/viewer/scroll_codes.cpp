/*
 * Maps the scroll bar's slider actions to scroll codes and turns a code into the new horizontal
 * scroll position in pixel mode. NewPosition applies the code to the current position, then clamps
 * the result to 0 .. nBins - nClientWidth.
 */
#include "viewer/scroll_codes.h"

#include <QAbstractSlider>

namespace scroll {

int CodeForSliderAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return kLineLeft;
    case QAbstractSlider::SliderSingleStepAdd:
        return kLineRight;
    case QAbstractSlider::SliderPageStepSub:
        return kPageLeft;
    case QAbstractSlider::SliderPageStepAdd:
        return kPageRight;
    case QAbstractSlider::SliderMove:
        return kThumbTrack;
    case QAbstractSlider::SliderToMinimum:
        return kLeft;
    case QAbstractSlider::SliderToMaximum:
        return kRight;
    default:
        return kEndScroll;
    }
}

int NewPosition(int nCode, int nPos, int nThumb, int nBins, int nClientWidth)
{
    // 64-bit intermediate values: a thumb position or a step never overflows.
    long long p = nPos;
    switch (nCode) {
    case kLineLeft:
        p = p - 1;
        break;
    case kLineRight:
        p = p + 1;
        break;
    case kPageLeft:
        p = p - nClientWidth / 2;
        break;
    case kPageRight:
        p = p + nClientWidth / 2;
        break;
    case kThumbPosition:
    case kThumbTrack:
        p = nThumb < nBins ? nThumb : nBins;
        break;
    case kLeft:
        p = 0;
        break;
    case kRight:
        p = nBins;
        break;
    default:
        break;
    }
    if (p < 0)
        p = 0;
    // Example: nBins 1000 and nClientWidth 300: kRight sets p to 1000, and the clamp lowers it to
    // 700. With nClientWidth 1200 the limit is -200, so the result is negative even after the
    // clamp at 0.
    const long long last = static_cast<long long>(nBins) - nClientWidth;
    if (p > last)
        p = last;
    return static_cast<int>(p);
}

} // namespace scroll
