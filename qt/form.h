#pragma once

#include "canvas.h"
#include "color.h"
#include "frame_loop.h"
#include "framebuffer.h"
#include "presenter.h"
#include "presenter_life.h"
#include "run_pacing.h"
#include "run_window.h"

#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAccessibleInterface;

namespace tamrin {

class ExposureWatch;

enum class FormBorder { Sizeable, None };

// A program's window. What the program draws goes to the window surface, a framebuffer in
// device pixels shown underneath the child controls (which paint their own background). The
// window keeps nothing: when the background is invalidated, when the window is resized or
// changes scale, and where the window system exposes it again (X11 without a compositor, after
// it was covered or minimised), the background comes back and what was drawn is gone. Paint events
// that Qt sends for its own reasons only show the framebuffer again; a flush that Qt makes for its
// own reasons (a control's blinking text cursor) carries what was drawn since the last present, and
// counts as one. Closing the window, or another client destroying it, ends the program once the
// handler in progress has returned.
class TForm : public QWidget, public RunWindow {
    Q_OBJECT

public:
    explicit TForm(FormBorder border, QWidget* parent = nullptr);
    ~TForm() override;

    // The window surface's canvas; its pen and brush settings last as long as the window.
    TCanvas& Canvas() override { return surface_.Canvas(); }

    // The outer size, frame included, and the client size; all in device pixels.
    int Width() const override;
    int Height() const override;
    // The offset field's text; a form without one has none.
    std::u16string EditText() const override { return {}; }
    int ClientWidth() const { return surface_.Pixels().Width(); }
    int ClientHeight() const { return surface_.Pixels().Height(); }

    // Pixels of this colour in the background are see-through and let clicks pass.
    void SetTransparentColor(TColor color);

    // Maximised over the screen's available area, also when no window manager runs. Until the
    // window has been seen maximised, a window manager's answer that it is not (a busy one can
    // miss the request or undo it) is met by asking again, a few times at most.
    void ShowMaximized();

    // Where the window is and how large it is, frame included, whenever it is neither
    // maximised nor minimised (logical pixels). Kept as the window manager's frame changes.
    void SetNormalFrameGeometry(const QRect& frame);

    // The background comes back at the next turn of the event loop.
    void InvalidateBackground();

    // Hands what changed on the surface to the window system now, without a turn of the event
    // loop. Does nothing until the window has been exposed (the window system would drop it).
    // Where the window system allows, a thread of the window's own does the transfer, so that
    // this only copies the changed tiles.
    void Present() override;
    // The same, but only when one is due (see PresentDue).
    void PresentIfDue() {
        if (PresentDue())
            Present();
    }

    // Runs the frame loop on the window surface with this window's presentation: a present
    // whenever one is due right after a frame's blue triangle is drawn, and one at the end.
    // choices says how the program's run differs (erasing, message handling, stopping).
    void RunAnimation(RunState& state, FrameLoopHooks choices) override;

    // What the figure (the window surface, a graphic for assistive technology) is called and
    // what it shows. A run names it as running, with how far it has gone in its description
    // (read when asked, so that no event is sent a frame), and as done when its frames are over;
    // each of these changes, and one made here, is sent as a name and a description change.
    void SetFigureText(const QString& name, const QString& description);
    QString FigureName() const { return figureName_; }
    QString FigureDescription() const;
    QAccessibleInterface* FigureAccessible();

    // For tests only: the framebuffer, and a call at the end of every frame, before the
    // program's own end-of-frame work.
    const PixelBuffer& Framebuffer() const { return surface_.Pixels(); }
    // The frames the runs on this window have completed.
    long FramesDone() const { return pacing_.FramesDone(); }
    // What the window has handed to the window system so far: presents and device pixels.
    struct PresentCounts {
        long presents = 0;
        long long pixels = 0;
    };
    PresentCounts PresentCountsForTesting() const { return presentCounts_; }
    // Returns once the window system has been handed every present made so far (a screen
    // read through Qt's connection then sees them), or after five seconds of a window system
    // that keeps the window's thread waiting.
    void WaitForPresentsForTesting() {
        if (presenter_)
            presenter_->WaitShown(std::chrono::seconds(5));
    }
    // Presents go through this transfer, instead of the window system's, until the window is
    // hidden.
    void UsePixelTransferForTesting(std::unique_ptr<PixelTransfer> transfer);
    // Whether a thread of the window's own puts the presents on the screen.
    bool PresentsFromItsOwnThreadForTesting() const { return bool(presenter_); }
    void SetFrameObserverForTesting(std::function<void()> observer) {
        frameObserver_ = std::move(observer);
    }

protected:
    // What a repaint brings back, painted into the framebuffer (device pixels). canvas is not
    // the window surface's own, so the program's pen and brush settings survive a repaint.
    virtual void PaintBackground(TCanvas& canvas) = 0;
    // What the window shows once a run's frames are over, before the handler's own ending.
    virtual QString FigureAfterRun() const { return {}; }

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class RunPacing;
    // Only once a display refresh interval has passed since the last present, and only if the
    // previous present has been taken up.
    bool PresentDue();
    void FrameDone() {
        if (frameObserver_)
            frameObserver_();
    }
    void WatchForReexposure();
    void RestoreBackgroundIn(const QRegion& logical);
    void FollowDevicePixelRatio();
    bool FollowScale();
    void CoverScreenIfMaximizingWasIgnored();
    void CheckMaximizedSoon();
    void AskAgainIfNotMaximized();
    void RestoreBackground();
    void UpdateColorKeyMask();
    bool Exposed() const;
    void StartPresenter();
    bool DropFailedPresenter();
    void PresentThroughPresenter();
    void ShowInPresenterSurface(const QRegion& logical);
    void SubmitToPresenter(const QRegion& device);
    void Count(const QRegion& device);
    QString RunDescription(const RunState& state, bool running) const;
    QRegion ToDevice(const QRegion& logical) const;
    int ToDevice(int logical) const;
    QRegion ToLogical(const QRegion& device) const;
    QRegion ChildrenArea() const;

    FormBorder border_;
    tamrin::Framebuffer surface_;
    RefreshInterval refresh_;
    RunPacing pacing_;
    std::optional<TColor> transparentColor_;
    std::optional<QRect> geometryBeforeMaximizing_;  // until the first paint after ShowMaximized
    int maximizeRequestsLeft_ = 0;  // until the window is seen maximised
    bool maximizeCheckPending_ = false;
    bool restorePending_ = false;
    ExposureWatch* exposureWatch_ = nullptr;
    std::function<void()> frameObserver_;
    PresentCounts presentCounts_;
    QString figureName_;
    QString figureDescription_;
    const RunState* runShown_ = nullptr;  // the run in progress, the innermost one
    unsigned figureAccessibleId_ = 0;     // in Qt's accessibility registry, 0 until asked for
    qreal surfaceRatio_ = 0;  // the device-pixel ratio the framebuffer and presenter were made for
    // Last, so that its thread ends before anything it uses goes.
    PresenterLife presenter_;
};

}  // namespace tamrin
