// A framebuffer row as a browser's ImageData bytes.

#include "rgba_rows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace tamrin {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

// Reads the pixel byte by byte, so the result doesn't depend on the machine's byte order. The
// index isn't checked: bytes must reach at least pixel * 4 + 4.
Rgba At(const std::vector<std::uint8_t>& bytes, std::size_t pixel) {
    return {bytes[pixel * 4], bytes[pixel * 4 + 1], bytes[pixel * 4 + 2], bytes[pixel * 4 + 3]};
}

TEST(RgbaRows, EachPixelBecomesItsRedGreenBlueAndAnOpacity) {
    constexpr std::uint32_t kOlive = 0x808000;
    // 0x808001 differs from the see-through colour by one in blue and must stay opaque, so a
    // comparison that ignores low bits fails here.
    const std::vector<std::uint32_t> row = {0x123456, kOlive,   0x000000, 0xFFFFFF,
                                            0x808001, 0x0000FF, 0xFF0000, 0x00FF00};
    const std::vector<Rgba> expected = {{0x12, 0x34, 0x56, 0xFF}, {0x80, 0x80, 0x00, 0x00},
                                        {0x00, 0x00, 0x00, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF},
                                        {0x80, 0x80, 0x01, 0xFF}, {0x00, 0x00, 0xFF, 0xFF},
                                        {0xFF, 0x00, 0x00, 0xFF}, {0x00, 0xFF, 0x00, 0xFF}};
    // One spare pixel of 0xEE follows the row's 32 bytes; a conversion that runs on past count
    // changes it.
    std::vector<std::uint8_t> bytes(row.size() * 4 + 4, 0xEE);
    ConvertRowToRgba(row.data(), bytes.data(), int(row.size()), kOlive);
    for (std::size_t i = 0; i < row.size(); ++i)
        EXPECT_EQ(At(bytes, i), expected[i]) << "pixel " << i;
    EXPECT_EQ(At(bytes, row.size()), (Rgba{0xEE, 0xEE, 0xEE, 0xEE})) << "written past the row";
}

TEST(RgbaRows, RandomRowsAtAnyOffsetAndLength) {
    // The fixed seed gives the same rows on each run, so a reported round and index can be found
    // again.
    std::mt19937 random(24);
    for (int round = 0; round < 200; ++round) {
        const int count = int(random() % 70);
        const int offset = int(random() % 4);  // destinations not aligned to a pixel's bytes
        std::vector<std::uint32_t> row(count);
        for (std::uint32_t& pixel : row)
            pixel = random() & 0xFFFFFF;
        // On even rounds the see-through colour is taken from the row, so at least one pixel
        // matches it. The count > 0 test also keeps the modulo from dividing by zero.
        const std::uint32_t seeThrough = count > 0 && round % 2 == 0 ? row[random() % count] : 0;
        // Eight spare bytes leave room for the largest offset, 3, and for the guard byte read
        // after the last pixel.
        std::vector<std::uint8_t> bytes(std::size_t(count) * 4 + 8, 0xEE);
        ConvertRowToRgba(row.data(), bytes.data() + offset, count, seeThrough);
        for (int i = 0; i < count; ++i) {
            const std::uint32_t pixel = row[i];
            const Rgba wanted = {std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8),
                                 std::uint8_t(pixel), std::uint8_t(pixel == seeThrough ? 0 : 0xFF)};
            const std::uint8_t* got = bytes.data() + offset + i * 4;
            ASSERT_EQ((Rgba{got[0], got[1], got[2], got[3]}), wanted) << round << ' ' << i;
        }
        // The bytes just after and just before the destination must be untouched, also when count
        // is 0 and nothing may be written.
        EXPECT_EQ(bytes[std::size_t(offset) + std::size_t(count) * 4], 0xEE);
        if (offset > 0) {
            EXPECT_EQ(bytes[std::size_t(offset) - 1], 0xEE);
        }
    }
}

}  // namespace
}  // namespace tamrin
