/*
 * Moves the program's drawing from the surface to the page and gives the browser its turns during
 * a run. Resize and Repaint messages end in RestoreBackground, which paints and presents at once;
 * other messages go back to the caller for the program. Present and YieldIfDue share
 * presentedSinceYield_: a picture handed over makes the next yield due.
 */
#include "form.h"

#include <vector>

namespace tamrin::web {

namespace {

// Longer than this without a turn of the browser's loop and a key or a click could wait for
// more than a display frame.
constexpr double kYieldIntervalMs = 8;

}  // namespace

bool TForm::HandleWindowMessage(const PageMessage& message) {
    // After the end every message counts as handled, so the queue empties without reaching the
    // program.
    if (nesting_.Ended())
        return true;
    switch (message.kind) {
        case MessageKind::Resize:
            Resize(DeviceWidth(), DeviceHeight());
            return true;
        case MessageKind::Repaint:
            // A resize may already have restored the background and cleared the flag; the queued
            // message then has nothing to do.
            if (repaintPending_)
                RestoreBackground();
            return true;
        default:
            return false;
    }
}

void TForm::Resize(int width, int height) {
    // The surface changes size first, so that the background is painted at the new size.
    surface_.Resize(width, height);
    ClientResized(width, height);
    RestoreBackground();
}

void TForm::PostBackgroundRepaint() {
    if (repaintPending_)
        return;
    repaintPending_ = true;
    PostRepaint();
}

void TForm::RestoreBackground() {
    // Cleared before painting, so that an invalidation from here on queues a new message.
    repaintPending_ = false;
    surface_.PaintAfresh([this](TCanvas& canvas) { PaintBackground(canvas); });
    Present();
}

void TForm::RunAnimation(RunState& state, FrameLoopHooks choices) {
    // Wraps the program's own hook, moved into the capture before the member is overwritten; with
    // no hook the answer is true. FramePaused gets the running total, not this frame's pause.
    choices.eraseTriangle = [this, programsOwn = std::move(choices.eraseTriangle)] {
        busyWaitMs_ += NowMs() - pauseStartMs_;
        FramePaused(busyWaitMs_);
        return !programsOwn || programsOwn();
    };
    // A screen reader hears of the run's start and of its end, however it ends.
    struct Announced {
        Announced() { RunStarted(); }
        ~Announced() { RunEnded(); }
    } announced;
    pacing_.Run(*this, state, Canvas(), choices);
}

void TForm::Present() {
    const std::vector<DirtyRect> rects = surface_.TakeChanges();
    if (rects.empty())
        return;
    std::vector<int> numbers;
    numbers.reserve(rects.size() * 4);
    for (const DirtyRect& rect : rects)
        numbers.insert(numbers.end(), {rect.x, rect.y, rect.width, rect.height});
    PutRects(numbers.data(), int(rects.size()), surface_.Rgba(), surface_.Width(),
             surface_.Height());
    presentedSinceYield_ = true;
}

void TForm::EndProgram() {
    Present();
    ProgramEnded();
}

void TForm::YieldIfDue() {
    const double now = NowMs();
    // With the last yield at 100 ms and nothing presented since, 107 returns and 108 yields.
    if (!presentedSinceYield_ && now - lastYieldMs_ < kYieldIntervalMs)
        return;
    YieldToBrowser();
    presentedSinceYield_ = false;
    // Read again, so that the browser's own time does not count towards the next interval.
    lastYieldMs_ = NowMs();
}

}  // namespace tamrin::web
