/*
 * Creates a bitmap the first time its canvas is asked for, and copies it pixel by pixel into a
 * background, skipping white.
 */
#include "image.h"

#include <algorithm>

namespace tamrin {

void TImage::SetSize(int width, int height) {
    width_ = width;
    height_ = height;
}

TCanvas& TImage::Canvas() {
    if (!hasPicture_) {
        // Before any SetSize this makes a 0 x 0 bitmap, which later sizes do not enlarge.
        picture_.Resize(width_, height_, clWhite);
        hasPicture_ = true;
    }
    // Runs before the caller has drawn anything, so the handler should schedule a repaint, not
    // paint at once.
    if (OnChange)
        OnChange();
    return canvas_;
}

void TImage::PaintTransparent(PixelGrid& target) const {
    if (!hasPicture_)
        return;
    constexpr std::uint32_t kSeeThrough = PixelBuffer::Encode(clWhite);
    const int width = std::min(picture_.Width(), target.Width());
    const int height = std::min(picture_.Height(), target.Height());
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* from = picture_.Scanline(y);
        std::uint32_t* to = target.Scanline(y);
        for (int x = 0; x < width; ++x) {
            if (from[x] != kSeeThrough)
                to[x] = from[x];
        }
    }
}

}  // namespace tamrin
