// Where a spectrum viewer opens: a pure choice from the screen's available area, the owner's frame
// and the places of the other viewers.
#pragma once

#include <QRect>
#include <QSize>
#include <vector>

namespace placement {

// The rectangle for a viewer of the wanted size:
// - never larger than the available area desk, and always inside it;
// - beside the owner's frame (below, above, right or left of it, in that order of preference,
//   centred on the owner along that side) where such a place covers less of the owner than the
//   others, so that the owner's controls stay visible where the screen allows;
// - never with its top-left corner exactly on that of one of others: such a place moves by
//   (kCascade, kCascade), or back up and left where the area ends.
// An empty owner frame (owner not shown) centres the viewer on desk before the cascade.
inline constexpr int kCascade = 32;
QRect PlaceViewer(const QRect& desk, const QRect& owner, QSize wanted, const std::vector<QRect>& others);

// Whether a remembered window rectangle may be used again: it lies wholly inside one of the
// screens' available areas.
bool FitsOnAScreen(const QRect& rect, const std::vector<QRect>& screens);

} // namespace placement
