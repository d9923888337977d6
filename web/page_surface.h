#pragma once

#include "canvas.h"
#include "pixel_buffer.h"
#include "tile_damage.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tamrin::web {

// The page's framebuffer in device pixels, and the RGBA copy of it that the page's canvas takes
// rectangle by rectangle: an ImageData over that memory, so that a present copies only what
// changed, once, into the canvas.
class PageSurface {
public:
    // Pixels of this colour reach the page with alpha 0: the page shows through them.
    explicit PageSurface(std::optional<TColor> seeThrough) : seeThrough_(seeThrough) {}

    // A new framebuffer of that size, everything clean; the canvas keeps its settings.
    void Resize(int width, int height);
    TCanvas& Canvas() { return canvas_; }
    PixelGrid& Pixels() { return pixels_; }
    int Width() const { return pixels_.Width(); }
    int Height() const { return pixels_.Height(); }

    // Marks the whole surface changed: after the background was painted without the canvas.
    void MarkAllChanged() { damage_.MarkAll(); }
    bool Changed() const { return damage_.Any(); }
    // Converts what changed since the last call into the RGBA copy and returns the rectangles
    // the page must now take from it; leaves everything clean.
    std::vector<DirtyRect> TakeChanges();

    const std::uint8_t* Rgba() const { return rgba_.data(); }

private:
    void Convert(const DirtyRect& rect);

    std::optional<TColor> seeThrough_;
    PixelBuffer pixels_;
    TileDamage damage_;
    TCanvas canvas_{pixels_, &damage_};
    std::vector<std::uint8_t> rgba_;
};

}  // namespace tamrin::web
