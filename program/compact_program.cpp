#include "compact_program.h"

#include "figure.h"

namespace tamrin {

void CompactProgram::Button1Click() {
    run_.h = ParseTypedOffset(window_.EditText());
    run_.VertexTolerance = kVertexTolerance;
    // The frame counts: the layout is made from the outer size, the drawing is on the client.
    run_.layout = ComputeFigureLayout(window_.Width(), window_.Height(), run_.h);

    TCanvas& canvas = window_.Canvas();
    canvas.Brush.Color = clYellow;
    DrawEllipse(canvas, run_.layout.circleBox);
    MarkPoint(run_.layout.O);
    MarkPoint(run_.layout.H);
    run_.step = 0.001;
    run_.t = 0;
    canvas.Brush.Style = bsClear;

    // Always erase, no message handling, no way to stop.
    window_.RunAnimation(run_, {});

    DrawFinalTriangles();
    window_.Present();
}

void CompactProgram::MarkPoint(PixelPoint point) {
    // A line to the pixel below sets just the point's pixel, in the pen the surface holds.
    TCanvas& canvas = window_.Canvas();
    canvas.MoveTo(point.X, point.Y);
    canvas.LineTo(point.X, point.Y + 1);
}

void CompactProgram::DrawFinalTriangles() {
    // The t the loop stopped at: one step past the last frame's, just above a full turn.
    const double t = run_.t;
    const TriangleFamily family = run_.Family();
    TCanvas& canvas = window_.Canvas();
    canvas.Pen.Color = clBlue;
    DrawFamilyTriangle(t, family, canvas);
    canvas.Pen.Color = clGreen;
    DrawFamilyTriangle(ExtendedSum(t, kFifthTurn), family, canvas);
    canvas.Pen.Color = clRed;
    DrawFamilyTriangle(ExtendedSum(t, -kFifthTurn), family, canvas);
    canvas.Pen.Color = clNavy;
    DrawEllipse(canvas, run_.layout.eulerBox);
}

void CompactProgram::PaintBackground(TCanvas& canvas, TColor face) {
    canvas.Buffer().Fill(face);
}

}  // namespace tamrin
