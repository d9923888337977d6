#pragma once

// What assistive technology (a screen reader) learns of a window: the system's own accessible
// object for it, with a name (and a description) that say what the control does, where its
// caption does not, and its role and state where the system's object does not know them (Wine's
// takes a button for a plain client area). The rest (value, keyboard, focus) stays the system's.

#include "win32.h"

#include <functional>
#include <string>

namespace tamrin::windows {

struct AccessibleText {
    std::string name;  // UTF-8
    std::string description;
    long role = 0;   // ROLE_SYSTEM_*, or 0 for the system's
    long state = 0;  // STATE_SYSTEM_* added to the system's
};

// hwnd answers WM_GETOBJECT for its client with an object whose name and description are what
// text() gives at the time of asking. Undone when the window is destroyed.
void SetAccessibleText(HWND hwnd, std::function<AccessibleText()> text);

// Tells the listeners that the name or description of hwnd's object changed.
void AnnounceAccessibleChange(HWND hwnd);

}  // namespace tamrin::windows
