#pragma once

#include "canvas.h"
#include "pixel_buffer.h"
#include "tile_damage.h"

#include <vector>

namespace tamrin {

// A window's framebuffer, in device pixels: what the program draws on the window and what the
// window shows. It learns which tiles changed since the last present, so that a present hands
// the window system only those.
class Framebuffer {
public:
    // A new, clean framebuffer of that size. The canvas keeps its pen, brush and position.
    void Resize(int width, int height);

    TCanvas& Canvas() { return canvas_; }
    // Drawing on them cannot resize them: the damage stays at their size (see Resize).
    PixelGrid& Pixels() { return pixels_; }
    const PixelBuffer& Pixels() const { return pixels_; }
    int Width() const { return pixels_.Width(); }
    int Height() const { return pixels_.Height(); }

    // For what was drawn without the canvas: a rectangle of the surface (right and bottom
    // exclusive, clipped).
    void MarkChanged(int left, int top, int right, int bottom) {
        damage_.MarkRect(left, top, right, bottom);
    }
    // The whole surface painted afresh by paint(TCanvas&), on a canvas of its own so that the
    // surface's canvas keeps its pen and brush settings; all of it counts as changed.
    template <typename Paint>
    void PaintAfresh(Paint&& paint) {
        TCanvas canvas(pixels_);
        paint(canvas);
        damage_.MarkAll();
    }
    bool Changed() const { return damage_.Any(); }
    // The changed tiles as rectangles: row by row, left to right, one tile row tall and never
    // abutting. Leaves everything clean.
    std::vector<DirtyRect> TakeChanges();
    void ForgetChanges() { damage_.Reset(pixels_.Width(), pixels_.Height()); }

private:
    PixelBuffer pixels_;
    TileDamage damage_;
    TCanvas canvas_{pixels_, &damage_};
};

}  // namespace tamrin
