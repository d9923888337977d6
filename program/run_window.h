#pragma once

#include "canvas.h"
#include "frame_loop.h"

#include <string>

namespace tamrin {

// What a program's run needs of the window it runs in, whatever front end shows that window.
class RunWindow {
public:
    // The window surface: drawing on it goes to the screen and is not kept.
    virtual TCanvas& Canvas() = 0;
    // The outer size, frame included, in device pixels.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The text of the offset field, as typed.
    virtual std::u16string EditText() const = 0;
    // The frame loop on the window surface, with the window's own presentation of the frames.
    virtual void RunAnimation(RunState& state, FrameLoopHooks choices) = 0;
    // Hands what was drawn and is not yet shown to the screen now.
    virtual void Present() = 0;

protected:
    ~RunWindow() = default;
};

// The offset typed into the field: only ASCII can make a number, anything else makes none.
double ParseTypedOffset(std::u16string_view typed);

}  // namespace tamrin
