/*
 * Keeps a window's or picture's pixels in one row-after-row array, encoded on the way in and
 * decoded on the way out.
 */
#include "pixel_buffer.h"

#include <algorithm>

namespace tamrin {

PixelBuffer::PixelBuffer(int width, int height, TColor fill) {
    Resize(width, height, fill);
}

void PixelBuffer::Resize(int width, int height, TColor fill) {
    // A negative size counts as 0: -1 by 5 gives an empty array, not a huge count.
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    bits_.assign(std::size_t(width_) * std::size_t(height_), Encode(fill));
}

TColor PixelBuffer::Pixel(int x, int y) const {
    if (!Contains(x, y)) {
        return clWhite;
    }
    return Decode(Scanline(y)[x]);
}

void PixelBuffer::SetPixel(int x, int y, TColor color) {
    if (Contains(x, y)) {
        Scanline(y)[x] = Encode(color);
    }
}

void PixelBuffer::Fill(TColor color) {
    std::fill(bits_.begin(), bits_.end(), Encode(color));
}

}  // namespace tamrin
