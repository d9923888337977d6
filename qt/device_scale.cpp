/*
 * Converts lengths and regions between logical and device pixels, with regions growing outward to
 * whole pixels.
 */
#include "device_scale.h"

#include <cmath>

namespace tamrin {

namespace {

enum class Scaling { Multiply, Divide };

// The region in the other unit: every pixel there that holds part of one of its rectangles.
QRegion ScaledOutward(const QRegion& region, qreal ratio, Scaling scaling) {
    if (ratio == 1)
        return region;
    const auto scaled = [&](int coordinate) {
        return scaling == Scaling::Multiply ? coordinate * ratio : coordinate / ratio;
    };
    QRegion result;
    for (const QRect& rect : region) {
        const int left = int(std::floor(scaled(rect.left())));
        const int top = int(std::floor(scaled(rect.top())));
        // right() is the last column inside, hence the + 1. Multiplied by 1.5, columns 1 to 2 span
        // 1.5 to 4.5, which becomes 1 to 5, four pixels wide.
        const int right = int(std::ceil(scaled(rect.right() + 1)));
        const int bottom = int(std::ceil(scaled(rect.bottom() + 1)));
        // Grown neighbours may overlap; the union holds shared pixels once.
        result += QRect(left, top, right - left, bottom - top);
    }
    return result;
}

}  // namespace

// Rounds to the nearest pixel, halves away from zero: 3 at 1.5 gives 5.
int ToDevice(int logical, qreal ratio) {
    return int(std::lround(logical * ratio));
}

QRegion ToDevice(const QRegion& logical, qreal ratio) {
    return ScaledOutward(logical, ratio, Scaling::Multiply);
}

QRegion ToLogical(const QRegion& device, qreal ratio) {
    return ScaledOutward(device, ratio, Scaling::Divide);
}

}  // namespace tamrin
