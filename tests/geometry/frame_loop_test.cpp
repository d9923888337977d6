/*
 * Drives RunFrameLoop on a 300 by 300 buffer and checks how many frames it draws, where it leaves
 * t and which pixels remain. The loop and the tests share one RunState: the loop advances t, while
 * hooks called during a frame count frames, set StopRequested or rewind t. RunFrameLoop starts
 * from whatever t it finds, so a test that runs it twice must set t in between.
 */
#include "frame_loop.h"
#include "canvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace tamrin {
namespace {

class FrameLoopTest : public ::testing::Test {
protected:
    PixelBuffer buffer{300, 300};
    TCanvas canvas{buffer};
    RunState state;
    FrameLoopHooks hooks;

    void SetUp() override {
        state.h = 0.5;
        state.layout = ComputeFigureLayout(300, 300, state.h);
        hooks.busyWaitIterations = 10;
        // With a filled brush, the ellipses drawn in each frame would paint over the triangles
        // inside them.
        canvas.Brush.Style = bsClear;
    }
};

TEST_F(FrameLoopTest, AFullRunWalksTheWholeTurnInSteps) {
    std::vector<double> framesAt;
    hooks.triangleDrawn = [&] { framesAt.push_back(state.t); };
    RunFrameLoop(state, canvas, hooks);

    ASSERT_EQ(framesAt.size(), 6284u);  // t = 0, 0.001, ... up to the last value below 2*pi
    EXPECT_EQ(framesAt.front(), 0);
    EXPECT_NEAR(framesAt.back(), 6.283, 1e-9);
    EXPECT_GT(Extended(state.t), kFullTurn);
    EXPECT_NEAR(state.t, 6.284, 1e-9);
}

TEST_F(FrameLoopTest, StopRequestEndsTheLoopAfterTheFrameOnlyWhenHonoured) {
    int frames = 0;
    hooks.frameDone = [&] {
        if (++frames == 3)
            state.StopRequested = true;
    };
    hooks.stopPolicy = StopPolicy::OnRequest;
    RunFrameLoop(state, canvas, hooks);
    EXPECT_EQ(frames, 3);
    // Frames at 0, 0.001 and 0.002 leave t at 0.003: t has already moved on when the stop takes
    // effect.
    EXPECT_NEAR(state.t, 0.003, 1e-12);

    // An uninterruptible run ignores the flag, and a set flag still draws one frame.
    frames = 0;
    // StopRequested is still true from the first run. Starting at 6.2, the frames 6.200 to 6.283
    // number 84.
    state.t = 6.2;
    hooks.stopPolicy = StopPolicy::Uninterruptible;
    RunFrameLoop(state, canvas, hooks);
    EXPECT_EQ(frames, 84);

    frames = 0;
    state.t = 0;
    hooks.stopPolicy = StopPolicy::OnRequest;
    RunFrameLoop(state, canvas, hooks);
    EXPECT_EQ(frames, 1);
}

TEST_F(FrameLoopTest, ErasingIsDecidedFrameByFrame) {
    // Erase the first frame only: the triangles of the later frames stay in blue.
    int framesAsked = 0;
    // The counter serves both hooks: it answers true at 0 only, and at 3 it ends the run.
    hooks.eraseTriangle = [&] { return framesAsked++ == 0; };
    hooks.frameDone = [&] {
        if (framesAsked == 3)
            state.StopRequested = true;
    };
    hooks.stopPolicy = StopPolicy::OnRequest;
    RunFrameLoop(state, canvas, hooks);
    ASSERT_EQ(framesAsked, 3);

    PixelBuffer expected{300, 300};
    TCanvas reference{expected};
    reference.Brush.Style = bsClear;
    const TriangleFamily family = state.Family();
    for (double t : {0.0, 0.001, 0.002}) {
        reference.Pen.Color = clBlue;
        DrawFamilyTriangle(t, family, reference);
        if (t == 0) {
            reference.Pen.Color = clYellow;
            DrawFamilyTriangle(t, family, reference);
        }
        // The outlines follow the triangle and its erasure, green before red, because later
        // strokes win where they cross.
        reference.Pen.Color = clGreen;
        const PixelBox& e = state.layout.envelopeBox;
        reference.Ellipse(e.left, e.top, e.right, e.bottom);
        reference.Pen.Color = clRed;
        reference.Ellipse(0, 0, state.layout.S, state.layout.S);
    }
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(buffer.Pixel(x, y), expected.Pixel(x, y)) << x << "," << y;
}

TEST_F(FrameLoopTest, ANestedRunLeavesTheOuterLoopNothingToDo) {
    int outerFrames = 0;
    bool nested = false;
    hooks.frameDone = [&] {
        ++outerFrames;
        if (!nested) {
            nested = true;
            // The nested run shares this state, so it carries t past the full turn and the outer
            // loop's condition fails after its first frame.
            state.t = 0;
            FrameLoopHooks inner;
            inner.busyWaitIterations = 1;
            RunFrameLoop(state, canvas, inner);
        }
    };
    RunFrameLoop(state, canvas, hooks);
    EXPECT_EQ(outerFrames, 1);
    EXPECT_GT(Extended(state.t), kFullTurn);
}

}  // namespace
}  // namespace tamrin
