#pragma once

#include <cstdint>

namespace tamrin {

// count pixels of a framebuffer row (0x00RRGGBB) as the bytes R, G, B, A that a browser's
// ImageData holds; A is 0 for pixels of value seeThrough, 0xFF for all others.
void ConvertRowToRgba(const std::uint32_t* from, std::uint8_t* to, int count,
                      std::uint32_t seeThrough);

}  // namespace tamrin
