#pragma once

#include "figure.h"
#include "pixel_buffer.h"

namespace tamrin::test {

// The still picture a demonstrator run draws over Image1's picture, written out independently
// of the program: the disc, the envelope, the members 0.99*pi, -1.5*pi, -0.65*pi and 0, the
// Euler circle and the foci.
void DrawComposition(const FigureLayout& layout, double h, PixelBuffer& picture);

}  // namespace tamrin::test
