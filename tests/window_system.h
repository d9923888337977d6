#pragma once

// The window system a test runs on, started by with_xvfb.sh or with_wayland.sh: which one
// manages the windows, who draws their frames, and what the screen shows.

#include "color.h"

#include <QImage>
#include <QPoint>
#include <QString>

#include <gtest/gtest.h>

#include <optional>

namespace tamrin {
class TForm;
}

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
