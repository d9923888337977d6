#include "bmp_writer.h"

#include <cstddef>

namespace tamrin {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
// 96 dots per inch, rounded to whole dots per metre.
constexpr std::uint32_t kDotsPerMetre = 3780;

class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    void U16(std::uint32_t value) {
        bytes_.push_back(std::uint8_t(value));
        bytes_.push_back(std::uint8_t(value >> 8));
    }
    void U32(std::uint32_t value) {
        U16(value & 0xFFFF);
        U16(value >> 16);
    }

private:
    std::vector<std::uint8_t>& bytes_;
};

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const PixelGrid& picture) {
    const std::size_t width = std::size_t(picture.Width());
    const std::size_t height = std::size_t(picture.Height());
    const std::size_t rowSize = (width * 3 + 3) & ~std::size_t(3);
    const std::size_t imageSize = rowSize * height;
    const std::size_t headersSize = kFileHeaderSize + kInfoHeaderSize;

    std::vector<std::uint8_t> bytes;
    bytes.reserve(headersSize + imageSize);
    ByteWriter out(bytes);
    out.U16('B' | 'M' << 8);
    out.U32(std::uint32_t(headersSize + imageSize));  // file size
    out.U32(0);                                       // reserved
    out.U32(std::uint32_t(headersSize));              // offset of the pixels
    out.U32(kInfoHeaderSize);
    out.U32(std::uint32_t(width));
    out.U32(std::uint32_t(height));  // positive: rows bottom-up
    out.U16(1);                      // planes
    out.U16(24);                     // bits a pixel
    out.U32(0);                      // no compression
    out.U32(std::uint32_t(imageSize));
    out.U32(kDotsPerMetre);
    out.U32(kDotsPerMetre);
    out.U32(0);  // colours used: none listed
    out.U32(0);  // all of them important

    // Sized once and written through a pointer: with a push_back a byte, the encoding of the
    // page's picture took 7 % of a pauseless run in WebAssembly, 0.6 % so (bench/README.md).
    bytes.resize(headersSize + imageSize, 0);  // the rows' padding stays 0
    std::uint8_t* to = bytes.data() + headersSize;
    for (std::size_t y = height; y-- > 0; to += rowSize) {
        const std::uint32_t* row = picture.Scanline(int(y));
        std::uint8_t* pixel = to;
        for (std::size_t x = 0; x < width; ++x, pixel += 3) {
            pixel[0] = std::uint8_t(row[x]);        // blue
            pixel[1] = std::uint8_t(row[x] >> 8);   // green
            pixel[2] = std::uint8_t(row[x] >> 16);  // red
        }
    }
    return bytes;
}

}  // namespace tamrin
