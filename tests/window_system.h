#pragma once

// The window system a test runs on, started by with_xvfb.sh or with_wayland.sh: which one
// manages the windows, who draws their frames, and what the screen shows.

#include <QImage>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace tamrin {
class TForm;
}

namespace tamrin::test {

// The window manager or compositor: none (a bare X server), openbox, openbox+xcompmgr, weston
// or sway, as with_xvfb.sh or with_wayland.sh names it in TAMRIN_TEST_WINDOW_MANAGER. Run by
// hand on an X server without them, as the X server tells it: the window manager's name, with
// the compositing manager's after a "+"; empty where nothing tells.
QString WindowManager();
// Something maximises windows and draws frames around the framed ones.
bool WindowsAreManaged();
// openbox manages the windows, with or without a compositor.
bool OpenboxManages();
// The frame is drawn by the compositor, outside what Qt knows of the window (sway).
bool FramesAreOutsideQtsKnowledge();

// Runs a tool of the window system (xdotool, wtype) to its end, turning the event loop
// meanwhile so that this program answers what the tool's requests bring; whether it succeeded.
testing::AssertionResult RunTool(const QString& program, const QStringList& arguments);

// What the screen shows, all of it, at the window system's own pixels, once every present the
// form has made has gone to the window system: read back from the X server, or taken by a
// separate screenshot program from the Wayland compositor's output. A null image on failure.
QImage ScreenShot(TForm& form);

}  // namespace tamrin::test
