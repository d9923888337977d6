/*
 * Keeps one byte per tile, set by the marking methods and cleared by TakeRects as it gathers
 * neighbouring dirty tiles into rectangles. Reset must first size the grid to the surface. any_
 * sums up the bytes, so that TakeRects can return at once when nothing was marked.
 */
#include "tile_damage.h"

#include <algorithm>

namespace tamrin {

void TileDamage::Reset(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // Rounds up to cover a partial tile at the edge: a width of 100 gives (100 + 31) >> 5 = 4
    // columns.
    columns_ = (width_ + kTileSize - 1) >> kTileShift;
    rows_ = (height_ + kTileSize - 1) >> kTileShift;
    tiles_.assign(std::size_t(columns_) * std::size_t(rows_), 0);
    any_ = false;
}

void TileDamage::MarkSpan(int y, int x0, int x1) {
    if (x0 > x1) {
        return;
    }
    std::uint8_t* row = tiles_.data() + std::size_t(y >> kTileShift) * std::size_t(columns_);
    // x1 is inclusive and std::fill's end is not, hence the + 1: x from 30 to 64 marks columns 0,
    // 1 and 2.
    std::fill(row + (x0 >> kTileShift), row + (x1 >> kTileShift) + 1, std::uint8_t{1});
    any_ = true;
}

void TileDamage::MarkRect(int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    // Also catches a rectangle wholly off the surface and, for MarkAll, a surface without pixels;
    // any_ then stays as it was.
    if (left >= right || top >= bottom) {
        return;
    }
    // bottom is exclusive, so the last row is bottom - 1: a bottom of 64 ends in tile row 1 and
    // does not touch row 2.
    for (int tileRow = top >> kTileShift; tileRow <= (bottom - 1) >> kTileShift; ++tileRow) {
        std::uint8_t* row = tiles_.data() + std::size_t(tileRow) * std::size_t(columns_);
        std::fill(row + (left >> kTileShift), row + ((right - 1) >> kTileShift) + 1,
                  std::uint8_t{1});
    }
    any_ = true;
}

void TileDamage::MarkAll() {
    MarkRect(0, 0, width_, height_);
}

std::vector<DirtyRect> TileDamage::TakeRects() {
    std::vector<DirtyRect> rects;
    if (!any_) {
        return rects;
    }
    for (int tileRow = 0; tileRow < rows_; ++tileRow) {
        std::uint8_t* row = tiles_.data() + std::size_t(tileRow) * std::size_t(columns_);
        const int top = tileRow << kTileShift;
        const int height = std::min(kTileSize, height_ - top);
        int column = 0;
        while (column < columns_) {
            if (row[column] == 0) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < columns_ && row[column] != 0) {
                // Clears each tile while extending the run, so that one pass both reports and
                // resets.
                row[column++] = 0;
            }
            const int left = first << kTileShift;
            // The last column can reach past the surface: at width 100 it starts at 96 and its
            // right edge is cut from 128 to 100.
            const int right = std::min(column << kTileShift, width_);
            rects.push_back({left, top, right - left, height});
        }
    }
    any_ = false;
    return rects;
}

}  // namespace tamrin
