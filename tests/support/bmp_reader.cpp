/*
 * Decodes a bitmap held in memory, and reads files by loading all their bytes and passing them to
 * the same decoder. The header is checked before any pixel is touched, and the first check that
 * fails puts its reason in the caller's string, which must not be null. Pixels come out top-down
 * whichever way the rows are stored.
 */
#include "bmp_reader.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tamrin::test {

namespace {

// Goes from the last byte to the first, as the lowest byte is stored first: 36 03 gives 0x0336, or
// 822. The caller makes sure that all size bytes exist.
std::uint32_t Little(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + std::size_t(i)];
    return value;
}

}  // namespace

std::optional<DecodedBmp> DecodeBmp(const std::vector<std::uint8_t>& bytes, std::string* error) {
    auto fail = [error](const char* reason) {
        *error = reason;
        return std::nullopt;
    };
    constexpr std::size_t kFileHeader = 14;
    // These 54 bytes cover every header field read below, the last of which ends at byte 34.
    if (bytes.size() < kFileHeader + 40 || bytes[0] != 'B' || bytes[1] != 'M')
        return fail("no BMP file header");

    DecodedBmp bmp;
    bmp.fileSize = Little(bytes, 2, 4);
    bmp.pixelOffset = Little(bytes, 10, 4);
    bmp.infoHeaderSize = Little(bytes, 14, 4);
    bmp.width = int(std::int32_t(Little(bytes, 18, 4)));
    bmp.storedHeight = std::int32_t(Little(bytes, 22, 4));
    bmp.bitsPerPixel = std::uint16_t(Little(bytes, 28, 2));
    bmp.compression = Little(bytes, 30, 4);
    bmp.height = std::abs(bmp.storedHeight);

    if (bmp.infoHeaderSize < 40)
        return fail("info header shorter than 40 bytes");
    if (bmp.compression != 0)
        return fail("compressed");
    if (bmp.bitsPerPixel != 24 && bmp.bitsPerPixel != 32)
        return fail("neither 24 nor 32 bits a pixel");
    if (bmp.width <= 0)
        return fail("no width");

    // Five pixels of 3 bytes take 15, and (15 + 3) / 4 * 4 makes the row 16 bytes long.
    const std::size_t bytesPerPixel = bmp.bitsPerPixel / 8;
    // Every row is padded to a multiple of 4 bytes.
    const std::size_t stride = (std::size_t(bmp.width) * bytesPerPixel + 3) / 4 * 4;
    // The loops below index the bytes unchecked and rely on this test. It counts the last row's
    // padding too.
    if (bmp.pixelOffset + stride * std::size_t(bmp.height) > bytes.size())
        return fail("pixel rows run past the end of the file");

    bmp.pixels.resize(std::size_t(bmp.width) * std::size_t(bmp.height));
    for (int row = 0; row < bmp.height; ++row) {
        // With a positive height of 3, stored row 0 is the bottom one and goes to y = 2.
        const int y = bmp.storedHeight > 0 ? bmp.height - 1 - row : row;
        const std::size_t start = bmp.pixelOffset + stride * std::size_t(row);
        for (int x = 0; x < bmp.width; ++x) {
            const std::size_t at = start + std::size_t(x) * bytesPerPixel;
            // The bytes lie in the order blue, green, red; the fourth byte of a 32-bit pixel is
            // ignored.
            const std::uint32_t blue = bytes[at], green = bytes[at + 1], red = bytes[at + 2];
            bmp.pixels[std::size_t(y) * std::size_t(bmp.width) + std::size_t(x)] =
                (red << 16) | (green << 8) | blue;
        }
    }
    return bmp;
}

std::optional<DecodedBmp> ReadBmpFile(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot open " + path;
        return std::nullopt;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()};
    return DecodeBmp(bytes, error);
}

}  // namespace tamrin::test
