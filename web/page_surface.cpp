/*
 * Keeps the RGBA copy in step with the framebuffer: TakeChanges collects the rectangles drawn
 * since the last call and Convert rewrites just those pixels, so Rgba is current only after
 * TakeChanges.
 */
#include "page_surface.h"

namespace tamrin::web {

void PageSurface::Resize(int width, int height) {
    framebuffer_.Resize(width, height);
    // Sized from the framebuffer, hence after its resize; 100 by 50 pixels take 20,000 bytes, all
    // transparent until converted.
    rgba_.assign(std::size_t(Width()) * std::size_t(Height()) * 4, 0);
}

std::vector<DirtyRect> PageSurface::TakeChanges() {
    std::vector<DirtyRect> rects = framebuffer_.TakeChanges();
    for (const DirtyRect& rect : rects)
        Convert(rect);
    return rects;
}

void PageSurface::Convert(const DirtyRect& rect) {
    const std::uint32_t seeThrough =
        seeThrough_ ? PixelBuffer::Encode(*seeThrough_) : 0;  // 0 is no pixel's value
    const PixelGrid& pixels = framebuffer_.Pixels();
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        const std::uint32_t* from = pixels.Scanline(y) + rect.x;
        std::uint8_t* to =
            rgba_.data() +
            (std::size_t(y) * std::size_t(pixels.Width()) + std::size_t(rect.x)) * 4;
        for (int x = 0; x < rect.width; ++x, to += 4) {
            const std::uint32_t pixel = from[x];
            // Low 24 bits of 0x123456 become the bytes 0x12, 0x34, 0x56.
            to[0] = std::uint8_t(pixel >> 16);
            to[1] = std::uint8_t(pixel >> 8);
            to[2] = std::uint8_t(pixel);
            to[3] = pixel == seeThrough ? 0 : 0xFF;
        }
    }
}

}  // namespace tamrin::web
