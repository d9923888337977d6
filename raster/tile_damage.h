#pragma once

#include <cstdint>
#include <vector>

namespace tamrin {

struct DirtyRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Which square tiles of a surface changed since the last TakeRects(), so that a present copies
// only those. Marks are cheap (a byte store); the canvas marks only pixels whose value changed.
class TileDamage {
public:
    static constexpr int kTileShift = 5;
    static constexpr int kTileSize = 1 << kTileShift;

    void Reset(int width, int height);  // everything clean

    // Coordinates must lie on the surface; the canvas clips before it marks.
    void MarkPixel(int x, int y) {
        tiles_[std::size_t(y >> kTileShift) * std::size_t(columns_) +
               std::size_t(x >> kTileShift)] = 1;
        any_ = true;
    }
    void MarkSpan(int y, int x0, int x1);                     // x0 .. x1 inclusive
    void MarkRect(int left, int top, int right, int bottom);  // right and bottom exclusive, clipped
    void MarkAll();

    bool Any() const { return any_; }

    // The dirty tiles as rectangles (runs of tiles in a tile row), clipped to the surface;
    // leaves everything clean.
    std::vector<DirtyRect> TakeRects();

private:
    int width_ = 0;
    int height_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    bool any_ = false;
    std::vector<std::uint8_t> tiles_;
};

}  // namespace tamrin
