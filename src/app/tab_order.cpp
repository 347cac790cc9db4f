/*
 * Computes a Tab order from rectangles alone. Groups are sorted by top, then left, and each
 * control goes to the first sorted group that contains its centre. Each group's controls are then
 * cut into rows and emitted row by row, and controls in no group come last.
 */
#include "app/tab_order.h"

#include <algorithm>
#include <numeric>

namespace {

bool TopThenLeft(const QRect& a, const QRect& b)
{
    return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
}

} // namespace

std::vector<int> LayoutTabOrder(const std::vector<QRect>& groups, const std::vector<QRect>& controls)
{
    std::vector<int> groupOrder(groups.size());
    std::iota(groupOrder.begin(), groupOrder.end(), 0);
    // The stable sort keeps groups with equal tops and lefts in the order they were given.
    std::stable_sort(groupOrder.begin(), groupOrder.end(),
                     [&](int a, int b) { return TopThenLeft(groups[static_cast<size_t>(a)], groups[static_cast<size_t>(b)]); });

    // The controls of each group in the order of the groups; the last list holds those in none.
    std::vector<std::vector<int>> members(groups.size() + 1);
    for (int c = 0; c < static_cast<int>(controls.size()); ++c) {
        const QPoint centre = controls[static_cast<size_t>(c)].center();
        // groups.size() indexes the extra list for controls in no group; because slots follow
        // groupOrder, nested or overlapping boxes give a control to the one sorted first.
        size_t slot = groups.size();
        for (size_t g = 0; g < groupOrder.size(); ++g) {
            if (groups[static_cast<size_t>(groupOrder[g])].contains(centre)) {
                slot = g;
                break;
            }
        }
        members[slot].push_back(c);
    }

    std::vector<int> order;
    order.reserve(controls.size());
    for (std::vector<int>& group : members) {
        std::stable_sort(group.begin(), group.end(), [&](int a, int b) {
            return TopThenLeft(controls[static_cast<size_t>(a)], controls[static_cast<size_t>(b)]);
        });
        std::vector<bool> placed(group.size(), false);
        for (size_t first = 0; first < group.size(); ++first) {
            if (placed[first])
                continue;
            // The row of the topmost control not yet placed.
            const QRect& head = controls[static_cast<size_t>(group[first])];
            std::vector<int> row;
            for (size_t i = first; i < group.size(); ++i) {
                const QRect& r = controls[static_cast<size_t>(group[i])];
                // Edges are inclusive (QRect::bottom() is top + height - 1): a head at top 10 with
                // height 20 ends at 29, so a control whose top is 29 joins its row and one at 30
                // starts a later row.
                if (!placed[i] && r.top() <= head.bottom() && r.bottom() >= head.top()) {
                    row.push_back(group[i]);
                    placed[i] = true;
                }
            }
            std::stable_sort(row.begin(), row.end(), [&](int a, int b) {
                const QRect& ra = controls[static_cast<size_t>(a)];
                const QRect& rb = controls[static_cast<size_t>(b)];
                return ra.left() != rb.left() ? ra.left() < rb.left() : ra.top() < rb.top();
            });
            order.insert(order.end(), row.begin(), row.end());
        }
    }
    return order;
}
