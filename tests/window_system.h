#pragma once

// The window system a test runs on, started by with_xvfb.sh or with_wayland.sh: which one
// manages the windows, who draws their frames, and what the screen shows.

#include <QImage>
#include <QString>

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

}  // namespace tamrin::test
