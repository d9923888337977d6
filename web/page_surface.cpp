/*
 * Holds the pixels the canvas draws on and converts the damaged rectangles to RGBA bytes when a
 * present asks for them; pixels, damage and copy change size only together, in Resize.
 */
#include "page_surface.h"

namespace tamrin::web {

void PageSurface::Resize(int width, int height) {
    pixels_.Resize(width, height);
    damage_.Reset(pixels_.Width(), pixels_.Height());
    rgba_.assign(std::size_t(pixels_.Width()) * std::size_t(pixels_.Height()) * 4, 0);
}

std::vector<DirtyRect> PageSurface::TakeChanges() {
    if (!damage_.Any())
        return {};
    std::vector<DirtyRect> rects = damage_.TakeRects();
    for (const DirtyRect& rect : rects)
        Convert(rect);
    return rects;
}

void PageSurface::Convert(const DirtyRect& rect) {
    const std::uint32_t seeThrough =
        seeThrough_ ? PixelBuffer::Encode(*seeThrough_) : 0;  // 0 is no pixel's value
    const PixelGrid& pixels = pixels_;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        const std::uint32_t* from = pixels.Scanline(y) + rect.x;
        // Rows of the copy are as long as the surface, not the rectangle: at a width of 100, the
        // pixel at x 3, y 2 starts at byte (2 * 100 + 3) * 4 = 812.
        std::uint8_t* to =
            rgba_.data() +
            (std::size_t(y) * std::size_t(pixels_.Width()) + std::size_t(rect.x)) * 4;
        for (int x = 0; x < rect.width; ++x, to += 4) {
            const std::uint32_t pixel = from[x];
            to[0] = std::uint8_t(pixel >> 16);
            to[1] = std::uint8_t(pixel >> 8);
            to[2] = std::uint8_t(pixel);
            to[3] = pixel == seeThrough ? 0 : 0xFF;
        }
    }
}

}  // namespace tamrin::web
