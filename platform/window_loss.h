#pragma once

#include <QWidget>

#include <functional>

namespace tamrin {

// Calls lost when the window system destroys the window's native window behind Qt's back: on
// X11, another client's DestroyWindow (`xdotool windowclose`, a killed window manager's frame).
// Qt learns nothing of it and would keep the program running with no window. The window Qt
// destroys itself, with the widget, is not a loss.
void WatchForWindowLoss(QWidget& window, std::function<void()> lost);

}  // namespace tamrin
