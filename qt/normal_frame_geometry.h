#pragma once

#include <QRect>

class QWidget;

namespace tamrin {

// Keeps a top-level window, whenever it is neither maximised, minimised nor full screen, at
// frame: its position and outer size, frame included, in logical pixels. A window manager's
// frame is known only once it has framed the mapped window; the window's own size follows each
// change of the frame once, so a size the user gives the window afterwards stays.
void KeepNormalFrameGeometry(QWidget& window, const QRect& frame);

}  // namespace tamrin
