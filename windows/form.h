#pragma once

#include "canvas.h"
#include "color.h"
#include "frame_loop.h"
#include "framebuffer.h"
#include "run_pacing.h"
#include "run_window.h"

#include "win32.h"

#include <functional>
#include <optional>
#include <string>

namespace tamrin::windows {

enum class FormBorder { Sizeable, None };

// A program's window on Win32. What the program draws goes to the window surface, a
// framebuffer in device pixels whose changed tiles are copied to the window (child controls
// excluded), each as a top-down DIB of its own rows. The window keeps nothing: when the
// background is invalidated, when the window is resized, and where Windows asks for a region
// again (after it was covered), the background comes back there and what was drawn is gone.
// Positions are given at 96 dpi and scaled to the window's DPI, which follows the monitor.
class TForm : public RunWindow {
public:
    explicit TForm(FormBorder border);
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    HWND Handle() const { return hwnd_; }

    TCanvas& Canvas() override { return surface_.Canvas(); }
    // The outer size, frame included, in device pixels.
    int Width() const override;
    int Height() const override;
    std::u16string EditText() const override { return {}; }
    void RunAnimation(RunState& state, FrameLoopHooks choices) override;

    int ClientWidth() const { return surface_.Width(); }
    int ClientHeight() const { return surface_.Height(); }
    // Dots per inch of the window's monitor, and a length at 96 dpi in device pixels there.
    int Dpi() const { return dpi_; }
    int Scaled(int at96) const { return MulDiv(at96, dpi_, 96); }

    void SetCaption(const std::string& utf8);
    // Pixels of this colour are see-through (and let clicks pass). Before the window is shown:
    // a layered window stays invisible until it has its key.
    void SetTransparentColor(TColor color);
    // Where the window is and how large, frame included, when it is not maximised (at 96 dpi).
    void SetNormalFrame(int left, int top, int width, int height);
    // Maximised over the monitor's work area, also when no window manager does it.
    void ShowMaximized();

    // The background comes back at the next turn of the message loop.
    void InvalidateBackground();
    // Hands what changed on the surface to the window now.
    void Present() override;

    // For tests: the framebuffer, and a call at the end of every frame, before the program's own
    // end-of-frame work.
    const PixelBuffer& Framebuffer() const { return surface_.Pixels(); }
    // The frames the runs on this window have completed.
    long FramesDone() const { return pacing_.FramesDone(); }
    void SetFrameObserverForTesting(std::function<void()> observer) {
        frameObserver_ = std::move(observer);
    }

protected:
    // Called by the derived form's constructor once its controls exist: from then on the
    // window's messages reach the virtual functions below.
    void FinishCreation();

    // What a repaint brings back, painted into the framebuffer. canvas is not the window
    // surface's own, so the program's pen and brush settings survive a repaint.
    virtual void PaintBackground(TCanvas& canvas) = 0;
    virtual void ClientResized(int /*width*/, int /*height*/) {}
    // Controls are placed again at the new scale.
    virtual void DpiChanged() {}
    // A character typed while the window itself has the focus.
    virtual void KeyPressed(char16_t /*key*/) {}
    // WM_COMMAND from a control; true when handled.
    virtual bool Command(int /*id*/, int /*code*/) { return false; }
    // The brush a control is painted on (WM_CTLCOLOR*), or nullptr for the default.
    virtual HBRUSH ControlColor(HWND /*control*/, HDC /*dc*/) { return nullptr; }

    // The control that has, or last had, the focus; it gets it back when the window is activated.
    HWND focusedControl_ = nullptr;

private:
    static LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    friend class tamrin::RunPacing;
    // Only once a display refresh interval has passed since the last present.
    bool PresentDue();
    void FrameDone() {
        if (frameObserver_)
            frameObserver_();
    }
    void Paint();
    void Resize(int width, int height);
    void FollowDpi(int dpi, const RECT* suggested);
    void RestoreBackground();
    void RestoreBackgroundIn(const RECT& rect);

    FormBorder border_;
    HWND hwnd_ = nullptr;
    bool created_ = false;
    bool paintedOnce_ = false;
    bool restorePending_ = false;
    int dpi_ = 96;
    double refreshRateHz_ = 60;
    std::optional<RECT> normalFrame_;
    tamrin::Framebuffer surface_;
    // The background as last painted whole, where a partial repaint takes what was exposed.
    PixelBuffer background_;
    RefreshInterval refresh_;
    RunPacing pacing_;
    std::function<void()> frameObserver_;
};

// A colour of the program's (0xRRGGBB) as the API's COLORREF (0x00BBGGRR), and back.
COLORREF ToColorRef(TColor color);
TColor FromColorRef(COLORREF color);

}  // namespace tamrin::windows
