#pragma once

#include "page_bridge.h"
#include "page_surface.h"
#include "run_window.h"

#include <exception>
#include <optional>

namespace tamrin::web {

// A program's window in the page, what both programs' windows share: the framebuffer shown in
// the page's canvas, the page's controls read through its script, and the page's message
// queue. A run yields to the browser from inside (the program's code is compiled so that its
// stack can be put aside and resumed), so that the page stays responsive while the run's loop
// goes on where it was.
class TForm : public RunWindow {
public:
    // Handles every message the page has queued, in order; the page calls it when no handler
    // is in progress. A run's own message handling takes the messages meanwhile.
    virtual void DispatchMessages() = 0;
    // The page's turn: every message it has queued handled, and the surface's every change
    // handed to it, so that the page shows all of it once the program is idle.
    void TakeQueuedMessages() {
        DispatchMessages();
        Present();
    }

    TCanvas& Canvas() override { return surface_.Canvas(); }
    // No frame in a page: the outer size is the viewport's.
    int Width() const override { return surface_.Width(); }
    int Height() const override { return surface_.Height(); }
    std::u16string EditText() const override { return web::EditText(); }
    void RunAnimation(RunState& state, FrameLoopHooks choices) override;

protected:
    // seeThrough: the colour through which the page shows.
    explicit TForm(std::optional<TColor> seeThrough) : surface_(seeThrough) {}
    // A window lives as long as its page.
    ~TForm() = default;

    // Every message the page has queued, in order: the window's own here, the program's (its
    // keys and clicks) to handleInput. A call the compiler can see through, so that a nested
    // run's levels cost no more of the browser's call stack than they must.
    template <typename InputHandler>
    void DispatchMessagesTo(InputHandler&& handleInput);
    virtual void PaintBackground(TCanvas& canvas) = 0;
    virtual void ClientResized(int /*width*/, int /*height*/) {}

    // Takes the viewport's size; called once the program is in place.
    void FollowViewport() { Resize(DeviceWidth(), DeviceHeight()); }
    // As the desktop's application does: an exception that escapes a handler is shown in a
    // message box, and the program goes on; a Terminate asked for meanwhile is carried out
    // once the outermost handler has returned.
    template <typename Handler>
    void RunHandler(Handler&& handler);
    // The program ends once every handler in progress has returned.
    void TerminateAfterHandlers() { terminated_ = true; }
    // The background comes back at the next turn of the message loop.
    void PostBackgroundRepaint();
    void Present();

private:
    // Handles the window's own messages (and every message once the program has ended);
    // returns whether it did.
    bool HandleWindowMessage(const PageMessage& message);
    void Resize(int width, int height);
    void RestoreBackground();
    void PresentIfDue();
    void YieldIfDue();

    PageSurface surface_;
    int handlerDepth_ = 0;
    bool terminated_ = false;
    bool ended_ = false;
    bool repaintPending_ = false;
    bool presentedSinceYield_ = false;
    double lastYieldMs_ = 0;
    double pauseStartMs_ = 0;
    // The time the runs have spent in their frames' pauses since the page was opened.
    double busyWaitMs_ = 0;
};

template <typename InputHandler>
void TForm::DispatchMessagesTo(InputHandler&& handleInput) {
    for (PageMessage message = TakeMessage(); message.kind != MessageKind::None;
         message = TakeMessage()) {
        if (!HandleWindowMessage(message))
            handleInput(message);
    }
}

template <typename Handler>
void TForm::RunHandler(Handler&& handler) {
    ++handlerDepth_;
    try {
        handler();
    } catch (const std::exception& error) {
        ShowError(error.what());
    }
    if (--handlerDepth_ == 0 && terminated_ && !ended_) {
        ended_ = true;
        Present();
        ProgramEnded();
    }
}

}  // namespace tamrin::web
