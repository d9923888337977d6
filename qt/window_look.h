#pragma once

#include "control_places.h"

#include <QFont>
#include <QRect>
#include <QString>

class QWidget;

namespace tamrin {

// What both programs' main windows share: the caption, the icon and the form's font
// (kFormFont).
void ApplyProgramWindowLook(QWidget& window);

// A control's place in logical pixels, which Qt scales as the screen asks, and its caption.
QRect ToQRect(const ControlPlace& place);
QString Caption(const ControlFace& control);
QFont ToQFont(const ControlFont& font);

}  // namespace tamrin
