#pragma once

#include "canvas.h"

namespace tamrin {

// A shape control that its form paints as part of the background; the programs need only the
// rounded rectangle. Pen and brush are the shape's own, not the form canvas's.
class TShape {
public:
    TPen Pen;
    TBrush Brush;

    // The rounded rectangle over a control of width x height with a 1-pixel pen: its corner
    // curves are a quarter of the shorter side wide and high.
    void PaintRoundRect(TCanvas& canvas, int width, int height) const;
};

}  // namespace tamrin
