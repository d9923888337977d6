/*
 * Resizes pixels and tile marks together, pixels first because their store turns negative sizes
 * into 0.
 */
#include "framebuffer.h"

namespace tamrin {

void Framebuffer::Resize(int width, int height) {
    pixels_.Resize(width, height);
    damage_.Reset(pixels_.Width(), pixels_.Height());
}

std::vector<DirtyRect> Framebuffer::TakeChanges() {
    if (!damage_.Any())
        return {};
    return damage_.TakeRects();
}

}  // namespace tamrin
