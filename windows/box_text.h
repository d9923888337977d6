#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tamrin::windows {

// A message box's text broken into lines no wider than maxWidth, as width measures a line, so
// that a long unbroken run (a file name) does not carry the box off the screen. A line breaks
// after its last space where it has one, else between two characters. Isolates (U+2066 to U+2068
// ... U+2069) open at a break are closed before it and opened again after it: a line break
// would end them.
std::wstring WrapBoxText(std::wstring_view text, const std::function<int(std::wstring_view)>& width,
                         int maxWidth);

// The text wrapped for a box in the system's message font on the primary monitor: lines of at
// most three quarters of its work area, less the icon's room.
std::wstring WrapForMessageBox(std::wstring_view text);

}  // namespace tamrin::windows
