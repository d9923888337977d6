#pragma once

#include "canvas.h"
#include "pixel_buffer.h"

#include <functional>

namespace tamrin {

// A picture control that its form paints as part of the background. The picture's bitmap is
// made on first use, white and at the control's size at that moment, and then kept.
class TImage {
public:
    // The control's size in device pixels; the bitmap, once made, keeps its own.
    void SetSize(int width, int height);

    // The picture's canvas, which makes the bitmap on first use. Whoever takes the canvas is
    // about to change the picture, so OnChange is called: the form repaints over the image.
    TCanvas& Canvas();
    std::function<void()> OnChange;

    bool HasPicture() const { return hasPicture_; }
    const PixelBuffer& Picture() const { return picture_; }

    // Paints the picture at the top-left corner of target, its white pixels see-through.
    void PaintTransparent(PixelGrid& target) const;

private:
    int width_ = 0;
    int height_ = 0;
    bool hasPicture_ = false;
    PixelBuffer picture_;
    TCanvas canvas_{picture_};
};

}  // namespace tamrin
