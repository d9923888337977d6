#pragma once

// The window system a test runs on, started by with_xvfb.sh or with_wayland.sh: which one
// manages the windows, who draws their frames, and what the screen shows.

#include "color.h"

#include <QImage>
#include <QPoint>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

class QTimer;

namespace tamrin {
class TForm;
}

class QWidget;

namespace tamrin::test {

// The window manager or compositor that TAMRIN_TEST_WINDOW_MANAGER names: none (a bare X
// server), openbox, weston or sway.
QString WindowManager();
// Something maximises windows and draws frames around the framed ones.
bool WindowsAreManaged();
// The frame is drawn by the compositor, outside what Qt knows of the window (sway).
bool FramesAreOutsideQtsKnowledge();

// What the screen shows, all of it, at the window system's own pixels, once every present the
// form has made has gone to the window system: read back from the X server, or taken by a
// separate screenshot program from the Wayland compositor's output. A null image on failure.
QImage ScreenShot(TForm& form);

// Destroys the window's X window through a connection of its own, as another client does
// (`xdotool windowclose`); whether the X server carried it out. Qt is not told.
bool DestroyFromAnotherClient(const QWidget& window);

// Runs the application's message loop until the program ends, or until guardMs after the
// guard is armed (with Arm, from inside the loop) if it never does; the loop's exit status,
// kHung if the guard ended it.
class GuardedMessageLoop {
public:
    static constexpr int kHung = 99;
    explicit GuardedMessageLoop(int guardMs = 10000);
    ~GuardedMessageLoop();
    void Arm();
    int Run();

private:
    std::unique_ptr<QTimer> guard_;
};
// Where the form's client area is on the screen, found by its first control, which shows at
// its place in the window's own surface: a Wayland client cannot learn where its window is.
// None unless the control shows, as it renders itself, at exactly one place.
std::optional<QPoint> FindClientOnScreen(TForm& form, const QImage& shot);
// Every control of the form shows, at its place in the client area, as it renders itself:
// nothing of the framebuffer lands on it.
testing::AssertionResult ControlsShowThemselves(TForm& form, const QImage& shot, QPoint client);
// The client area shows the framebuffer pixel for pixel where no control is, but for pixels of
// the see-through colour.
testing::AssertionResult ClientShowsTheFramebuffer(TForm& form, const QImage& shot, QPoint client,
                                                   std::optional<TColor> seeThrough = {});

}  // namespace tamrin::test
