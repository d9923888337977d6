#include "framebuffer_view.h"

namespace tamrin {

QImage ImageOf(const PixelGrid& pixels) {
    return QImage(reinterpret_cast<const uchar*>(pixels.Bits()), pixels.Width(), pixels.Height(),
                  pixels.BytesPerLine(), QImage::Format_RGB32);
}

QRegion RegionOf(const std::vector<DirtyRect>& changes) {
    // The rectangles come row by row, left to right, one tile row tall and never abutting:
    // the banded form QRegion takes as it stands.
    std::vector<QRect> rects;
    rects.reserve(changes.size());
    for (const DirtyRect& rect : changes)
        rects.emplace_back(rect.x, rect.y, rect.width, rect.height);
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}

}  // namespace tamrin
