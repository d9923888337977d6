#include "form.h"

#include <vector>

namespace tamrin::web {

namespace {

// Longer than this without a turn of the browser's loop and a key or a click could wait for
// more than a display frame.
constexpr double kYieldIntervalMs = 8;

}  // namespace

bool TForm::HandleWindowMessage(const PageMessage& message) {
    if (ended_)
        return true;
    switch (message.kind) {
        case MessageKind::Resize:
            Resize(DeviceWidth(), DeviceHeight());
            return true;
        case MessageKind::Repaint:
            if (repaintPending_)
                RestoreBackground();
            return true;
        default:
            return false;
    }
}

void TForm::Resize(int width, int height) {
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
    repaintPending_ = false;
    // A canvas of its own, so that the program's pen and brush settings survive.
    TCanvas canvas(surface_.Pixels());
    PaintBackground(canvas);
    surface_.MarkAllChanged();
    Present();
}

void TForm::RunAnimation(RunState& state, FrameLoopHooks choices) {
    // The pause follows the triangle's present and ends where the erasing begins.
    choices.triangleDrawn = [this] {
        PresentIfDue();
        YieldIfDue();
        pauseStartMs_ = NowMs();
    };
    choices.eraseTriangle = [this, programsOwn = std::move(choices.eraseTriangle)] {
        busyWaitMs_ += NowMs() - pauseStartMs_;
        return !programsOwn || programsOwn();
    };
    PrependFrameDone(choices, [] { FrameEnded(); });
    choices.busyWaitIterations = busyWaitIterations_;
    RunStarted();
    RunFrameLoop(state, Canvas(), choices);
    Present();
    RunEnded();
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

void TForm::PresentIfDue() {
    // The display shows no more than one picture a refresh.
    if (surface_.Changed() && DisplayRefreshed())
        Present();
}

void TForm::YieldIfDue() {
    const double now = NowMs();
    if (!presentedSinceYield_ && now - lastYieldMs_ < kYieldIntervalMs)
        return;
    YieldToBrowser();
    presentedSinceYield_ = false;
    lastYieldMs_ = NowMs();
}

}  // namespace tamrin::web
