#pragma once

#include "presenter.h"

#include <QWidget>

#include <memory>

namespace tamrin {

// Puts snapshots on an X11 window through Qt's own connection to the X server (xcb may be used
// from any thread), so that they are ordered with everything Qt draws there. Null where the
// window is not on X11 or its visual is not the 24-bit true colour the framebuffer matches.
std::unique_ptr<PixelTransfer> OpenXcbTransfer(QWidget& window);

}  // namespace tamrin
