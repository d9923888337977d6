#pragma once

// The window system a test runs on, started by with_xvfb.sh or with_wayland.sh: which one
// manages the windows, who draws their frames, and what the screen shows.

#include <QImage>
#include <QString>

#include <memory>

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

}  // namespace tamrin::test
