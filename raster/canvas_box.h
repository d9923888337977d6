#pragma once

// The box a canvas primitive is given, and the rows of it that lie on the surface: shared by the
// rectangle and the curved figures.

#include "canvas.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace tamrin::canvas_detail {

using Int64 = std::int64_t;

// A box with right and bottom exclusive, reversed corners swapped.
struct Box {
    Int64 left, top, right, bottom;

    Box(int l, int t, int r, int b)
        : left(std::min(l, r)),
          top(std::min(t, b)),
          right(std::max(l, r)),
          bottom(std::max(t, b)) {}
    Int64 Width() const { return right - left; }
    Int64 Height() const { return bottom - top; }
};

struct RowRange {
    Int64 first;
    Int64 last;
};

// The rows of box that lie on the surface; none when the box misses the surface.
inline std::optional<RowRange> VisibleRows(const Box& box, const PixelGrid& buffer) {
    const Int64 first = std::max<Int64>(box.top, 0);
    const Int64 last = std::min<Int64>(box.bottom - 1, buffer.Height() - 1);
    if (first > last || box.right <= 0 || box.left >= buffer.Width()) {
        return std::nullopt;
    }
    return RowRange{first, last};
}

// The rows a curved figure in box sets: none without outline and fill, or off the surface.
inline std::optional<RowRange> RowsToPaint(const Box& box, const PixelGrid& buffer, const TPen& pen,
                                           const TBrush& brush) {
    if (pen.Style == psClear && brush.Style == bsClear) {
        return std::nullopt;
    }
    return VisibleRows(box, buffer);
}

}  // namespace tamrin::canvas_detail
