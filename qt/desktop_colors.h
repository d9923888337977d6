#pragma once

#include "color.h"

namespace tamrin {

// The system colours of the running desktop, from the application's palette.
SystemColors DesktopColors();

}  // namespace tamrin
