#pragma once

#include "framebuffer.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tamrin::web {

// The page's framebuffer, and the RGBA copy of it that the page's canvas takes rectangle by
// rectangle: an ImageData over that memory, so that a present copies only what changed, once,
// into the canvas.
class PageSurface {
public:
    // Pixels of this colour reach the page with alpha 0: the page shows through them.
    explicit PageSurface(std::optional<TColor> seeThrough) : seeThrough_(seeThrough) {}

    // A new framebuffer of that size, everything clean; the canvas keeps its settings.
    void Resize(int width, int height);
    TCanvas& Canvas() { return framebuffer_.Canvas(); }
    PixelGrid& Pixels() { return framebuffer_.Pixels(); }
    int Width() const { return framebuffer_.Width(); }
    int Height() const { return framebuffer_.Height(); }

    template <typename Paint>
    void PaintAfresh(Paint&& paint) {
        framebuffer_.PaintAfresh(std::forward<Paint>(paint));
    }
    bool Changed() const { return framebuffer_.Changed(); }
    // Converts what changed since the last call into the RGBA copy and returns the rectangles
    // the page must now take from it; leaves everything clean.
    std::vector<DirtyRect> TakeChanges();

    const std::uint8_t* Rgba() const { return rgba_.data(); }

private:
    void Convert(const DirtyRect& rect);

    std::optional<TColor> seeThrough_;
    Framebuffer framebuffer_;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace tamrin::web
