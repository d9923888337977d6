#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tamrin {

// The pen's columns first .. last on one row of the upper left quarter of an ellipse outline,
// counted from the box's left edge; none when first > last.
struct ArcSpan {
    std::int64_t first = 0;
    std::int64_t last = -1;
};

// The upper left quarter of a width × height box's outline, from the box's middle row up: span k
// lies on row (height - 1) / 2 - k of the box. The other quarters are its mirror images.
using OutlineQuarter = std::vector<ArcSpan>;

// The pixels of an ellipse outline in a box, as runs on rows (visit(y, x0, x1), inclusive): each
// row of the quarter and its three mirror images, which coincide on the middle row or column,
// harmlessly.
template <typename Visit>
void ForEachOutlineRun(const OutlineQuarter& quarter, std::int64_t left, std::int64_t top,
                       std::int64_t right, std::int64_t bottom, Visit visit) {
    const std::int64_t mirrorRows = top + bottom - 1;
    std::int64_t upper = top + (bottom - top - 1) / 2;  // the quarter's first row
    for (const ArcSpan& span : quarter) {
        if (span.first <= span.last) {
            for (const std::int64_t y : {upper, mirrorRows - upper}) {
                visit(y, left + span.first, left + span.last);
                visit(y, right - 1 - span.last, right - 1 - span.first);
            }
        }
        --upper;
    }
}

// The quarters of the last few box sizes drawn. Walking an outline costs 128-bit arithmetic per
// row, and an animation draws the same boxes frame after frame.
class QuarterCache {
public:
    // Taller boxes are not kept: the canvas walks them afresh, over their visible rows only.
    static constexpr std::int64_t kMaxHeight = 8192;

    // Fills rows with the quarter of a width × height box.
    using Walk = void (*)(std::int64_t width, std::int64_t height, OutlineQuarter& rows);

    // The quarter of a width × height box (both sizes at least 3, the height at most
    // kMaxHeight): the one kept from a recent call, else the one walk makes.
    const OutlineQuarter& Quarter(std::int64_t width, std::int64_t height, Walk walk);

private:
    struct Entry {
        std::int64_t width = 0;
        std::int64_t height = 0;
        std::uint64_t lastUse = 0;
        OutlineQuarter rows;
    };
    std::array<Entry, 4> entries_{};
    std::uint64_t clock_ = 0;
};

}  // namespace tamrin
