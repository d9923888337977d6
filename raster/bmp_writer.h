#pragma once

// A pixel grid as the bytes of a Windows bitmap file: the 14-byte file header, the 40-byte info
// header, 24 bits a pixel, rows bottom-up, each padded to a multiple of 4 bytes; no colour
// table, no compression. The resolution field says 96 dots per inch, whatever the screen: the
// same pixels always give the same bytes, on the desktop and in the browser.

#include "pixel_buffer.h"

#include <cstdint>
#include <vector>

namespace tamrin {

std::vector<std::uint8_t> EncodeBmp(const PixelGrid& picture);

}  // namespace tamrin
