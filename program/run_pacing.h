#pragma once

#include "canvas.h"
#include "frame_loop.h"

#include <chrono>
#include <optional>
#include <utility>

namespace tamrin {

// The display's refresh interval kept by the clock, for a window system that says its refresh
// rate but not when it shows a picture.
class RefreshInterval {
public:
    using Clock = std::chrono::steady_clock;

    // A present is due once a refresh interval has passed since the last one (or there has been
    // none). A rate of 0 or less is a display that does not know its own: 60 Hz.
    bool Due(Clock::time_point now, double refreshRateHz) const;
    void MarkPresented(Clock::time_point now) { lastPresent_ = now; }

private:
    std::optional<Clock::time_point> lastPresent_;
};

// A window's runs: the frame loop on the window surface, with a present whenever one is due right
// after a frame's blue triangle is drawn, and one at the end. choices says how the program's run
// differs (erasing, message handling, stopping); the run takes its hooks over.
//
// Front is the front end's window, which says how it presents (RunPacing may be its friend):
//   void Present();      hands what changed on the window surface to the window system now;
//   bool PresentDue();   whether a present now would be shown: the display shows no more than
//                        one picture a refresh, and a window system still taking up the last
//                        present is behind;
// and, where the front end has something to do then,
//   void TriangleShown();  after the chance to present a frame's blue triangle, before its pause;
//   void FrameDone();      at the end of every frame, before the program's own end-of-frame work.
class RunPacing {
public:
    template <typename Front>
    void Run(Front& front, RunState& state, TCanvas& surface, FrameLoopHooks& choices) {
        choices.triangleDrawn = [&front] {
            if (front.PresentDue())
                front.Present();
            if constexpr (requires { front.TriangleShown(); })
                front.TriangleShown();
        };
        choices.frameDone = [this, &front, programsOwn = std::move(choices.frameDone)] {
            ++framesDone_;
            if constexpr (requires { front.FrameDone(); })
                front.FrameDone();
            else
                (void)front;
            if (programsOwn)
                programsOwn();
        };
        RunFrameLoop(state, surface, choices);
        front.Present();
    }

    // The frames every run on this window has completed so far, nested runs included; counted
    // before the program's own end-of-frame work.
    long FramesDone() const { return framesDone_; }

private:
    long framesDone_ = 0;
};

}  // namespace tamrin
