#pragma once

// The frames of a run as the frame loop counts them, and the frame at which a run's altitude
// through the vertex and H turns vertical, worked out from the geometry alone: for the geometry
// tests and the GUI tests alike.

#include "frame_loop.h"

#include <cmath>
#include <numbers>

namespace tamrin::test {

inline constexpr double kFrameStep = 0.001;

// The t of frame k of a run: t = 0, then each frame's t is the last one's plus 0.001, added in
// extended precision and kept as a double, as the frame loop keeps it.
inline double TOfFrame(int frame) {
    double t = 0;
    for (int k = 0; k < frame; ++k)
        t = static_cast<double>(static_cast<long double>(t) + kFrameStep);
    return t;
}

// The frames of an uninterrupted run: every k whose t (as TOfFrame gives it) is <= 2*pi.
inline int FramesOfFullRun() {
    int frames = 0;
    for (double t = 0; t <= kFullTurn;
         t = static_cast<double>(static_cast<long double>(t) + kFrameStep))
        ++frames;
    return frames;
}

// The altitude through the vertex A = (cos t, sin t) and H = (h, 0) is the line through both,
// B*y = A - C*x with B = h - cos t: vertical where cos t = h, at t = acos h and 2*pi - acos h.
// This is the frame whose t lies nearest the first of those a run reaches; frame 0 does not
// count, as there A and H both lie on the x axis and the line is the axis itself. Near 1, at
// that frame |B| comes to about 1e-8, the intersection's terms (C/B)^2 to 1e16 and beyond, and
// their rounding leaves a negative discriminant; a frame away |B| is sin(acos h) * 0.001 or
// more, which the arithmetic still carries. -1 when the run reaches neither.
inline int FrameOfVerticalAltitude(double h) {
    const double first = std::acos(h);
    for (const double t : {first, 2 * std::numbers::pi - first}) {
        const int frame = static_cast<int>(std::lround(t / kFrameStep));
        if (frame >= 1 && frame < FramesOfFullRun())
            return frame;
    }
    return -1;
}

}  // namespace tamrin::test
