#pragma once

#include "extended.h"
#include "figure.h"

#include <functional>

namespace tamrin {

class TCanvas;

// Both programs' runs wait this many empty iterations per frame; tests inject fewer.
inline constexpr long kBusyWaitIterations = 2'000'000;

// 2*pi as the extended-precision constant the frame loop compares against: 6.283185307179586477
// rounded to the x87 format.
inline constexpr Extended kFullTurn = ExtendedFromBits(0x4001, 0xC90FDAA22168C235);

// A fifth of a turn, 0.4*pi, the compact program's spacing of its final triangles:
// 1.2566370614359172954 rounded to the x87 format.
inline constexpr Extended kFifthTurn = ExtendedFromBits(0x3FFF, 0xA0D97BB4E78701C4);

// a + b formed in extended precision and stored as a double: how a run steps its parameter and
// how the compact program places its final triangles.
inline double ExtendedSum(double a, Extended b) {
    return static_cast<double>(Extended(a) + b);
}

// The working values of a run: one set for the whole program, shared by every handler, so that
// a run started from inside another run continues on the same values.
struct RunState {
    double h = 0;
    FigureLayout layout;
    double step = 0.001;
    double t = 0;
    bool StopRequested = false;
    double VertexTolerance = kVertexTolerance;

    TriangleFamily Family() const { return {h, layout.c, VertexTolerance}; }
};

// The pause of a frame: an empty counted loop that the optimiser may not remove. The counter
// stays in a register; only the barrier keeps the loop, so it costs about a cycle a turn.
void BusyWait(long iterations);

enum class StopPolicy { Uninterruptible, OnRequest };

// What distinguishes the two programs' animations; everything else is the same loop.
struct FrameLoopHooks {
    // Read at every frame; empty means the triangle is always erased.
    std::function<bool()> eraseTriangle;
    // The frame's blue triangle is on the surface and about to be held: the moment to present.
    std::function<void()> triangleDrawn;
    // The frame is complete, e.g. hand pending messages to the platform.
    std::function<void()> frameDone;
    StopPolicy stopPolicy = StopPolicy::Uninterruptible;
    long busyWaitIterations = kBusyWaitIterations;
};

// Has first called at the end of every frame, before what hooks already does there.
void PrependFrameDone(FrameLoopHooks& hooks, std::function<void()> first);

// Animates the family from state.t = 0 while t <= 2*pi (and, with StopPolicy::OnRequest,
// until state.StopRequested): per frame the blue triangle, the pause, its erasure in yellow,
// the green envelope and the red circle. The caller has drawn the disc and set a clear fill.
// At least one frame is drawn; state.t is left at the first value past the last frame.
void RunFrameLoop(RunState& state, TCanvas& surface, const FrameLoopHooks& hooks);

}  // namespace tamrin
