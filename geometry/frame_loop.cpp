#include "frame_loop.h"

#include "canvas.h"

namespace tamrin {

// Out of line and on a cache-line boundary: inlined, the three-instruction loop lands wherever
// the surrounding code puts it, and across a 64-byte boundary it runs at half speed.
[[gnu::noinline, gnu::aligned(64)]] void BusyWait(long iterations) {
    for (long i = 0; i < iterations; ++i)
        asm volatile("" : "+r"(i));
}

namespace {

bool LoopGoesOn(const RunState& state, StopPolicy policy) {
    if (policy == StopPolicy::OnRequest && state.StopRequested)
        return false;
    return state.t <= kFullTurn;
}

}  // namespace

void PrependFrameDone(FrameLoopHooks& hooks, std::function<void()> first) {
    hooks.frameDone = [first = std::move(first), then = std::move(hooks.frameDone)] {
        first();
        if (then)
            then();
    };
}

void RunFrameLoop(RunState& state, TCanvas& surface, const FrameLoopHooks& hooks) {
    do {
        // Constructed once: the erasing pass draws the very same triangle again.
        const FamilyTriangle triangle = ConstructFamilyTriangle(state.t, state.Family());
        surface.Pen.Color = clBlue;
        DrawTriangle(triangle, surface);
        if (hooks.triangleDrawn)
            hooks.triangleDrawn();

        BusyWait(hooks.busyWaitIterations);

        if (!hooks.eraseTriangle || hooks.eraseTriangle()) {
            surface.Pen.Color = clYellow;
            DrawTriangle(triangle, surface);
        }
        surface.Pen.Color = clGreen;
        DrawEllipse(surface, state.layout.envelopeBox);
        state.t = ExtendedSum(state.t, state.step);
        surface.Pen.Color = clRed;
        DrawEllipse(surface, state.layout.circleBox);

        if (hooks.frameDone)
            hooks.frameDone();
    } while (LoopGoesOn(state, hooks.stopPolicy));
}

}  // namespace tamrin
