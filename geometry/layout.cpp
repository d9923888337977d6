#include "extended.h"
#include "figure.h"

#include <algorithm>

namespace tamrin {

namespace {

// Truncation toward zero; a NaN or a value whose truncation is no int is an invalid operation
// (converting it would be undefined). The one pair of compares also catches the NaN.
int Trunc(Extended value) {
    const Extended kBelowIntRange = -2147483649.0;
    const Extended kAboveIntRange = 2147483648.0;
    if (!(value > kBelowIntRange && value < kAboveIntRange))
        throw InvalidFloatingPointOperation();
    return static_cast<int>(value);
}

// 32-bit sums that wrap around instead of overflowing.
int WrappingAdd(int a, int b) {
    return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}
int WrappingSubtract(int a, int b) {
    return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b));
}

}  // namespace

PixelPoint ToPixel(int c, double x, double y) {
    const Extended radius = c;
    return {WrappingAdd(c, Trunc(radius * x)), WrappingSubtract(c, Trunc(radius * y))};
}

FigureLayout ComputeFigureLayout(int width, int height, double h) {
    FigureLayout layout;
    layout.S = std::min(width, height) - 40;
    layout.c = layout.S / 2;
    layout.O = ToPixel(layout.c, 0, 0);
    layout.H = ToPixel(layout.c, h, 0);
    layout.cx = (layout.O.X + layout.H.X) / 2;
    layout.cy = (layout.O.Y + layout.H.Y) / 2;
    layout.a = layout.S / 4;

    const double k = static_cast<double>(Sqrt(Extended(1) - Extended(h) * h));
    const Extended ka = Extended(k) * layout.a;
    layout.circleBox = {0, 0, layout.S, layout.S};
    layout.envelopeBox = {layout.cx - layout.a, Trunc(layout.cy - ka), layout.cx + layout.a,
                          Trunc(ka + layout.cy)};
    layout.eulerBox = {layout.cx - layout.a, layout.cy - layout.a, layout.cx + layout.a,
                       layout.cy + layout.a};
    return layout;
}

}  // namespace tamrin
