#pragma once

// The window system a test runs on, started by with_xvfb.sh or with_wayland.sh: which one
// manages the windows, who draws their frames, and what the screen shows.

#include "color.h"

#include <QImage>
#include <QString>

#include <initializer_list>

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
