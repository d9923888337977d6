#pragma once

#include "handler_scope.h"
#include "page_bridge.h"
#include "page_surface.h"
#include "run_pacing.h"
#include "run_window.h"

#include <optional>
#include <utility>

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
    explicit TForm(std::optional<TColor> seeThrough) : surface_(seeThrough), nesting_(*this) {}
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
    void RunHandler(Handler&& handler) {
        nesting_.Run(std::forward<Handler>(handler));
    }
    // The program ends once every handler in progress has returned.
    void TerminateAfterHandlers() { nesting_.Terminate(); }
    // The background comes back at the next turn of the message loop.
    void PostBackgroundRepaint();
    void Present() override;

private:
    // Handles the window's own messages (and every message once the program has ended);
    // returns whether it did.
    bool HandleWindowMessage(const PageMessage& message);
    void Resize(int width, int height);
    void RestoreBackground();
    friend class tamrin::RunPacing;
    friend class HandlerNesting<TForm>;
    // The display shows no more than one picture a refresh.
    bool PresentDue() { return surface_.Changed() && DisplayRefreshed(); }
    // The pause follows the triangle's present and ends where the erasing begins.
    void TriangleShown() {
        YieldIfDue();
        pauseStartMs_ = NowMs();
    }
    void YieldIfDue();
    void ShowError(const char* text) { web::ShowError(text); }
    // What the outermost handler drew is shown before the page is told.
    void EndProgram();

    PageSurface surface_;
    RunPacing pacing_;
    HandlerNesting<TForm> nesting_;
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

}  // namespace tamrin::web
