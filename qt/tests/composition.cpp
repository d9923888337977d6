/*
 * Paints a fixed sequence of shapes onto the caller's picture; later ones cover earlier ones, so
 * call order decides the pixels.
 */
#include "composition.h"

#include "canvas.h"

namespace tamrin::test {

void DrawComposition(const FigureLayout& layout, double h, PixelBuffer& picture) {
    constexpr double kPi = 3.14159265358979323846;
    const TriangleFamily family{h, layout.c, kVertexTolerance};
    TCanvas canvas(picture);
    const auto ellipse = [&](const PixelBox& box) {
        canvas.Ellipse(box.left, box.top, box.right, box.bottom);
    };
    canvas.Pen.Color = clRed;
    canvas.Brush.Color = clYellow;
    ellipse(layout.circleBox);
    canvas.Pen.Color = clBlue;
    ellipse(layout.envelopeBox);
    // Still uses the blue pen set for the envelope.
    DrawFamilyTriangle(0.99 * kPi, family, canvas);
    canvas.Pen.Color = clAqua;
    DrawFamilyTriangle(-1.5 * kPi, family, canvas);
    canvas.Pen.Color = clPurple;
    DrawFamilyTriangle(-0.65 * kPi, family, canvas);
    canvas.Pen.Color = clRed;
    DrawFamilyTriangle(0, family, canvas);
    canvas.Pen.Color = clGreen;
    // Without the clear brush, the yellow fill would cover the triangles.
    canvas.Brush.Style = bsClear;
    // With cy 300 and a 200, the box runs from 100 to 500 vertically.
    ellipse({layout.envelopeBox.left, layout.cy - layout.a, layout.envelopeBox.right,
             layout.cy + layout.a});
    // Single pixels go last so that no outline hides them.
    canvas.Pixels(layout.O.X, layout.O.Y) = clBlue;
    canvas.Pixels(layout.H.X, layout.H.Y) = clBlue;
}

}  // namespace tamrin::test
