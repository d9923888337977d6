#include "window_surface.h"

#include <vector>

namespace tamrin {

namespace {

constexpr double kFallbackRefreshRateHz = 60;

}  // namespace

void WindowSurface::Resize(int width, int height) {
    pixels_.Resize(width, height);
    damage_.Reset(pixels_.Width(), pixels_.Height());
}

QImage WindowSurface::Image() const {
    return QImage(reinterpret_cast<const uchar*>(pixels_.Bits()), pixels_.Width(), pixels_.Height(),
                  pixels_.BytesPerLine(), QImage::Format_RGB32);
}

QRegion WindowSurface::TakeDamage() {
    if (!damage_.Any())
        return {};
    // The rectangles come row by row, left to right, one tile row tall and never abutting:
    // the banded form QRegion takes as it stands.
    const std::vector<DirtyRect> dirty = damage_.TakeRects();
    std::vector<QRect> rects;
    rects.reserve(dirty.size());
    for (const DirtyRect& rect : dirty)
        rects.emplace_back(rect.x, rect.y, rect.width, rect.height);
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}

bool WindowSurface::PresentDue(Clock::time_point now, double refreshRateHz) const {
    if (!lastPresent_)
        return true;
    const double rate = refreshRateHz > 0 ? refreshRateHz : kFallbackRefreshRateHz;
    return now - *lastPresent_ >= std::chrono::duration<double>(1.0 / rate);
}

}  // namespace tamrin
