#pragma once

#include <functional>

class QWidget;

namespace tamrin {

// Calls lost when the window's native window is destroyed behind Qt's back: on X11, by another
// client's DestroyWindow (`xdotool windowclose`).
// Qt learns nothing of it and would keep the program running with no window. The window Qt
// destroys itself, with the widget, is not a loss.
void WatchForWindowLoss(QWidget& window, std::function<void()> lost);

}  // namespace tamrin
