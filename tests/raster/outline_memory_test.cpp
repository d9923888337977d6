#include "outline_memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>

namespace tamrin {
namespace {

// A 100 × 3 surface, three tiles and a bit wide, and an outline over all of it: the middle row's
// end pixels and, on the top and bottom rows, x = 1 .. 98.
constexpr int kWidth = 100;
constexpr int kHeight = 3;
const OutlineQuarter kQuarter = {{0, 0}, {1, 49}};
constexpr OutlineMemory::Outline kOutline{0, 0, kWidth, kHeight, 0xFF0000FFu};

struct Drawing {
    int whole = 0;
    std::set<std::size_t> written;  // pixel offsets rewritten in place of a whole drawing
};

Drawing Draw(OutlineMemory& memory, const PixelBuffer& buffer,
             const OutlineMemory::Outline& outline = kOutline) {
    Drawing drawing;
    const OutlineMemory::WriteScope scope(memory, buffer);
    memory.Draw(
        outline, kQuarter, [&] { ++drawing.whole; },
        [&](std::size_t offset, std::size_t count) {
            for (std::size_t i = 0; i < count; ++i) {
                drawing.written.insert(offset + i);
            }
        });
    return drawing;
}

TEST(OutlineMemory, RewritesOnlyTheTilesChangedSinceTheOutlineWasDrawnTwice) {
    const PixelBuffer buffer(kWidth, kHeight);
    OutlineMemory memory;
    EXPECT_EQ(Draw(memory, buffer).whole, 1);
    EXPECT_EQ(Draw(memory, buffer).whole, 1);  // the second time it is remembered

    const Drawing unchanged = Draw(memory, buffer);
    EXPECT_EQ(unchanged.whole, 0);
    EXPECT_TRUE(unchanged.written.empty());

    {
        const OutlineMemory::WriteScope scope(memory, buffer);
        memory.Changed(40, 1);  // in the second tile, x = 32 .. 63
    }
    std::set<std::size_t> secondTile;
    for (const int y : {0, 2}) {
        for (int x = 32; x <= 63; ++x) {
            secondTile.insert(std::size_t(y * kWidth + x));
        }
    }
    const Drawing afterChange = Draw(memory, buffer);
    EXPECT_EQ(afterChange.whole, 0);
    EXPECT_EQ(afterChange.written, secondTile);
    EXPECT_TRUE(Draw(memory, buffer).written.empty());  // the tile is up to date again
}

TEST(OutlineMemory, AnotherColourOrBoxIsAnotherOutline) {
    const PixelBuffer buffer(kWidth, kHeight);
    OutlineMemory memory;
    OutlineMemory::Outline otherColour = kOutline;
    otherColour.value = 0xFFFF0000u;
    OutlineMemory::Outline otherBox = kOutline;
    otherBox.right = kWidth - 1;
    for (int time = 0; time < 2; ++time) {
        Draw(memory, buffer);
    }
    EXPECT_EQ(Draw(memory, buffer, otherColour).whole, 1);
    EXPECT_EQ(Draw(memory, buffer, otherBox).whole, 1);
    EXPECT_EQ(Draw(memory, buffer).whole, 0);  // still remembered beside them
}

TEST(OutlineMemory, AChangeBySomeoneElseForgetsEveryOutline) {
    PixelBuffer buffer(kWidth, kHeight);
    OutlineMemory memory;
    for (int time = 0; time < 2; ++time) {
        Draw(memory, buffer);
    }
    buffer.SetPixel(5, 1, clRed);  // not through the canvas: the buffer's version moves
    EXPECT_EQ(Draw(memory, buffer).whole, 1);
    EXPECT_EQ(Draw(memory, buffer).whole, 1);
    EXPECT_EQ(Draw(memory, buffer).whole, 0);
}

}  // namespace
}  // namespace tamrin
