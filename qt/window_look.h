#pragma once

class QWidget;

namespace tamrin {

// What both programs' main windows share: the caption, the icon and the form's font
// ("MS Sans Serif", 11 pixels high).
void ApplyProgramWindowLook(QWidget& window);

}  // namespace tamrin
