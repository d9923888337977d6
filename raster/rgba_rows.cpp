#include "rgba_rows.h"

#include <bit>
#include <cstring>

namespace tamrin {

// A pixel's four bytes put together in a register and stored at once: byte by byte, four
// stores a pixel made the conversion of a run's presents a quarter of the frames' work in
// WebAssembly (see bench/README.md).
void ConvertRowToRgba(const std::uint32_t* from, std::uint8_t* to, int count,
                      std::uint32_t seeThrough) {
    for (int x = 0; x < count; ++x, to += 4) {
        const std::uint32_t pixel = from[x];
        const std::uint8_t alpha = pixel == seeThrough ? 0 : 0xFF;
        if constexpr (std::endian::native == std::endian::little) {
            const std::uint32_t rgba = ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) |
                                       ((pixel & 0xFF) << 16) | (std::uint32_t(alpha) << 24);
            std::memcpy(to, &rgba, sizeof rgba);
        } else {
            to[0] = std::uint8_t(pixel >> 16);
            to[1] = std::uint8_t(pixel >> 8);
            to[2] = std::uint8_t(pixel);
            to[3] = alpha;
        }
    }
}

}  // namespace tamrin
