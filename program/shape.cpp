/*
 * Puts the shape's pen and brush on the canvas, where they stay set, and draws with them.
 */
#include "shape.h"

#include <algorithm>

namespace tamrin {

void TShape::PaintRoundRect(TCanvas& canvas, int width, int height) const {
    canvas.Pen.Color = Pen.Color;
    canvas.Pen.Style = Pen.Style;
    canvas.Brush.Color = TColor(Brush.Color);
    canvas.Brush.Style = Brush.Style;
    // A 640 x 480 control gets 120-pixel corners.
    const int corner = std::min(width, height) / 4;
    canvas.RoundRect(0, 0, width, height, corner, corner);
}

}  // namespace tamrin
