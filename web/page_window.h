#pragma once

#include "compact_program.h"
#include "demonstrator_program.h"
#include "page_bridge.h"
#include "page_surface.h"

#include <optional>

namespace tamrin::web {

enum class Program { Demonstrator, Compact };

// A program's window in the page: the framebuffer shown in the page's canvas, the page's
// controls read through its script, and the page's message queue. A run yields to the browser
// from inside (the program's code is compiled so that its stack can be put aside and resumed),
// so that the page stays responsive while the run's loop goes on where it was.
class PageWindow final : public RunWindow, public DemonstratorWindow {
public:
    // colors: the browser's, as the desktop takes its own from its scheme.
    PageWindow(Program program, const SystemColors& colors);

    // Handles every message the page has queued, in order; the page calls it when no handler
    // is in progress. A run's own message handling takes the messages meanwhile.
    void DispatchMessages();
    // Hands every change on the surface to the page at once (tests look at the canvas then).
    void PresentNow() { Present(); }
    void SetBusyWaitIterations(long iterations) { busyWaitIterations_ = iterations; }
    // The time the runs have spent in their frames' pauses since the page was opened.
    double BusyWaitMs() const { return busyWaitMs_; }

    TCanvas& Canvas() override { return surface_.Canvas(); }
    // No frame in a page: the outer size is the viewport's.
    int Width() const override { return surface_.Width(); }
    int Height() const override { return surface_.Height(); }
    std::u16string EditText() const override { return web::EditText(); }
    void RunAnimation(RunState& state, FrameLoopHooks choices) override;
    bool EraseChecked() const override { return web::EraseChecked(); }
    void ProcessMessages() override { DispatchMessages(); }
    void Terminate() override { terminated_ = true; }
    void InvalidateBackground() override;
    void SavePicture(const PixelGrid& picture, const std::u16string& fileName) override;
    void SetMemoText(const std::u16string& text) override { web::SetMemoText(text); }

private:
    template <typename Handler>
    void RunHandler(Handler&& handler);
    void Handle(const PageMessage& message);
    void HandleKey(MessageKind kind, char16_t key);
    void Resize(int width, int height);
    void RestoreBackground();
    void Present() override;
    void PresentIfDue();
    void YieldIfDue();

    SystemColors colors_;
    PageSurface surface_;
    std::optional<DemonstratorProgram> demonstrator_;
    std::optional<CompactProgram> compact_;
    int handlerDepth_ = 0;
    bool terminated_ = false;
    bool ended_ = false;
    bool repaintPending_ = false;
    bool presentedSinceYield_ = false;
    double lastYieldMs_ = 0;
    long busyWaitIterations_ = kBusyWaitIterations;
    double pauseStartMs_ = 0;
    double busyWaitMs_ = 0;
};

}  // namespace tamrin::web
