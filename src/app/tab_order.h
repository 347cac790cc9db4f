// The order in which the Tab key visits the dialog's controls: the order of the layout, group by
// group from the top, and within a group row by row, left to right. A pure function of the
// controls' rectangles, so that any control added to the dialog takes its place by where it is.
#pragma once

#include <QRect>
#include <vector>

// groups: the rectangles of the outermost group boxes. controls: the rectangles of the controls
// that take the keyboard's focus, in any order. Returns the indices of controls in Tab order:
// - a control belongs to the first group (in the order of their tops, then lefts) that contains
//   its centre; the groups are visited from the top, those with equal tops from the left, and the
//   controls in no group after them;
// - within a group a row begins with the topmost control not yet placed and holds every control
//   whose vertical extent overlaps that control's; rows are visited from the top, and each row's
//   controls from the left (controls with equal lefts from the top).
std::vector<int> LayoutTabOrder(const std::vector<QRect>& groups, const std::vector<QRect>& controls);
