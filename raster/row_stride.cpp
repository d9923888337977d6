/*
 * Pads wide rows to an odd cache line count: 1024 pixels fill 64 lines, giving 65, or 1040 pixels.
 */
#include "row_stride.h"

namespace tamrin {

namespace {

constexpr int kPixelsPerCacheLine = 64 / 4;
constexpr int kPaddedFrom = 256;

}  // namespace

int RowStride(int width) {
    if (width < kPaddedFrom)
        return width;
    const int lines = (width + kPixelsPerCacheLine - 1) / kPixelsPerCacheLine;
    return (lines | 1) * kPixelsPerCacheLine;
}

}  // namespace tamrin
