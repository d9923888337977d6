#pragma once

// The window system a test runs on, started by with_xvfb.sh or with_wayland.sh: which one
// manages the windows, who draws their frames, and what the screen shows.

#include "color.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

#include <initializer_list>

namespace tamrin {
class TForm;
}

class QWidget;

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
// Screen shots, without turning the event loop, until one shows what the condition asks for (a
// compositor shows a window's pixels at its next repaint of the screen, and in its own time); the
// last one taken, which fails the condition only if the screen never came to it.
QImage ScreenShotOnceItShows(TForm& form, const std::function<bool(const QImage&)>& shows);

// Destroys the window's X window through a connection of its own, as another client does
// (`xdotool windowclose`); whether the X server carried it out. Qt is not told.
bool DestroyFromAnotherClient(const QWidget& window);

// Whether the X server sends a click at that point of the screen to the window or to one
// inside it, as it decides at this moment from the windows' stacking and shapes.
bool XServerSendsClicksTo(const QWidget& window, QPoint where);

// Runs the application's message loop until the program ends, or until guardMs after the
// guard is armed (with Arm, from inside the loop) if it never does; the loop's exit status,
// kHung if the guard ended it.
class GuardedMessageLoop {
public:
    static constexpr int kHung = 99;
    explicit GuardedMessageLoop(int guardMs = 120000);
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

// The pixels of that colour on the screen shot.
int CountOnScreen(const QImage& shot, TColor color);
// Turns the event loop until the screen shows as many pixels of each colour as the form's
// surface holds (where the window is on the screen is the window system's business); whether
// it came to.
bool ScreenHasColoursOf(TForm& form, std::initializer_list<TColor> colours);
// The colours of what TamrinCompact's run ends with, all of them drawn only by the run.
inline constexpr std::initializer_list<TColor> kCompactEnding = {clBlue, clGreen, clRed, clNavy};
// Until TamrinCompact's background fills most of the screen; whether it came to.
bool CompactWindowIsShown(TForm& form);

// The form's surface has its device size at that device-pixel ratio, which the form has.
bool FollowsRatio(const TForm& form, qreal ratio);

}  // namespace tamrin::test
