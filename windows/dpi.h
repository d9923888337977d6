#pragma once

#include "win32.h"

namespace tamrin::windows {

// Per-monitor DPI awareness (version 2 where Windows has it, else version 1, else the whole
// system's DPI), so that positions given at 96 dpi are scaled for the monitor a window is on.
void BecomeDpiAware();

// The window's dots per inch: its monitor's where Windows tells it, else the screen's.
int WindowDpi(HWND hwnd);

}  // namespace tamrin::windows
