#pragma once

#include "pixel_buffer.h"
#include "tile_damage.h"

#include <QImage>
#include <QRegion>

#include <vector>

namespace tamrin {

// The framebuffer's pixels as an image, without a copy; valid until the pixels are resized.
QImage ImageOf(const PixelGrid& pixels);

// A framebuffer's changed tiles as the region Qt paints and flushes.
QRegion RegionOf(const std::vector<DirtyRect>& changes);

}  // namespace tamrin
