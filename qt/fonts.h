#pragma once

namespace tamrin {

// The windows name the Windows fonts they were laid out with. These substitutes give each name
// a font this system has: "Arial" is itself where installed, else the metric-compatible
// Liberation Sans (so that the memo wraps its text where it was laid out to), else the system's
// sans; "MS Sans Serif", a Windows bitmap font, is the system's sans where that is a
// proportional face, else DejaVu Sans, else Liberation Sans. The sizes stay as the windows give
// them, in pixels. Needs the application object; called once, as it is made.
void InstallFontSubstitutes();

}  // namespace tamrin
