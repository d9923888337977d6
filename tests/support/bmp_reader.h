#pragma once

// A reader for uncompressed 24- and 32-bit Windows bitmaps, written from the file format alone
// so that the picture writer is checked against something that does not share its code.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tamrin::test {

struct DecodedBmp {
    // Header fields, as stored.
    std::uint32_t fileSize = 0;
    std::uint32_t pixelOffset = 0;
    std::uint32_t infoHeaderSize = 0;
    std::int32_t storedHeight = 0;  // positive: rows bottom-up
    std::uint16_t bitsPerPixel = 0;
    std::uint32_t compression = 0;

    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, rows top-down

    std::uint32_t At(int x, int y) const {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};

// Nothing, with the reason in error, when the bytes are not such a bitmap.
std::optional<DecodedBmp> DecodeBmp(const std::vector<std::uint8_t>& bytes, std::string* error);
std::optional<DecodedBmp> ReadBmpFile(const std::string& path, std::string* error);

}  // namespace tamrin::test
