#pragma once

#include "frame_loop.h"
#include "run_window.h"

namespace tamrin {

// TamrinCompact's program: its one handler and what it draws. A run cannot be interrupted and
// hands no messages on until it returns; it ends with three triangles a fifth of a turn apart and
// the Euler circle, left on the window until the window repaints.
class CompactProgram {
public:
    explicit CompactProgram(RunWindow& window) : window_(window) {}

    // The run, then its end on the screen before the window takes the next message.
    void Button1Click();

    // What a repaint brings back: the plain face colour.
    static void PaintBackground(TCanvas& canvas, TColor face);

private:
    void MarkPoint(PixelPoint point);
    void DrawFinalTriangles();

    RunWindow& window_;
    // The working values of a run, one set for the whole program.
    RunState run_;
};

}  // namespace tamrin
