#include "framebuffer.h"

#include <gtest/gtest.h>

#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tamrin {

bool operator==(const DirtyRect& a, const DirtyRect& b) {
    return std::tie(a.x, a.y, a.width, a.height) == std::tie(b.x, b.y, b.width, b.height);
}

void PrintTo(const DirtyRect& rect, std::ostream* out) {
    *out << "(" << rect.x << ", " << rect.y << ", " << rect.width << " x " << rect.height << ")";
}

namespace {

using Rects = std::vector<DirtyRect>;

// Pixels whose size their holder could change: by Resize, or by assigning other pixels.
template <typename Pixels>
concept Resizable = requires(Pixels& pixels) {
    pixels.Resize(1, 1);
}
|| std::is_assignable_v<Pixels&, PixelBuffer> || std::is_assignable_v<Pixels&, const PixelBuffer&>;
template <typename Reference>
constexpr bool kResizableThrough = Resizable<std::remove_reference_t<Reference>>;

// The framebuffer's canvas keeps its damage at the size of the pixels, and only the
// framebuffer's own Resize changes both: neither it nor a canvas hands out pixels another could
// resize.
static_assert(Resizable<PixelBuffer>, "the check recognises a resizable buffer");
static_assert(!kResizableThrough<decltype(std::declval<Framebuffer&>().Pixels())>);
static_assert(!kResizableThrough<decltype(std::declval<TCanvas&>().Buffer())>);

TEST(Framebuffer, DamageFollowsTheResize) {
    Framebuffer surface;
    surface.Resize(300, 200);
    surface.Canvas().Pixels(299, 199) = clRed;
    surface.Resize(40, 30);  // smaller: marks at the old size would fall outside
    EXPECT_FALSE(surface.Changed()) << "a new framebuffer starts clean";
    EXPECT_EQ(surface.TakeChanges(), Rects{});
    surface.Canvas().MoveTo(0, 29);
    surface.Canvas().LineTo(300, 29);
    EXPECT_EQ(surface.TakeChanges(), (Rects{{0, 0, 40, 30}}));
    EXPECT_EQ(surface.Pixels().Width(), 40);
}

TEST(Framebuffer, DamageIsTheChangedTilesClippedToTheSurface) {
    Framebuffer surface;
    surface.Resize(100, 70);  // neither side a whole number of tiles
    EXPECT_EQ(surface.TakeChanges(), Rects{});

    surface.Canvas().Pixels(33, 40) = clRed;
    surface.Canvas().Pixels(99, 69) = clRed;
    surface.Canvas().Pixels(0, 0) = clRed;
    surface.Canvas().Pixels(31, 0) = clRed;  // the same tile again
    EXPECT_TRUE(surface.Changed());
    EXPECT_EQ(surface.TakeChanges(), (Rects{{0, 0, 32, 32}, {32, 32, 32, 32}, {96, 64, 4, 6}}));
    EXPECT_FALSE(surface.Changed()) << "taking the damage leaves it clean";
    EXPECT_EQ(surface.TakeChanges(), Rects{});

    surface.Canvas().Pixels(33, 40) = clRed;  // no change of value, nothing to copy
    EXPECT_EQ(surface.TakeChanges(), Rects{});
}

TEST(Framebuffer, ALineMarksARunOfTilesPerTileRow) {
    Framebuffer surface;
    surface.Resize(256, 64);
    surface.Canvas().MoveTo(10, 5);
    surface.Canvas().LineTo(200, 5);
    EXPECT_EQ(surface.TakeChanges(), (Rects{{0, 0, 224, 32}}));
}

TEST(Framebuffer, WhatWasDrawnWithoutTheCanvasIsMarkedByHand) {
    Framebuffer surface;
    surface.Resize(100, 70);
    surface.MarkChanged(40, 10, 70, 20);
    EXPECT_EQ(surface.TakeChanges(), (Rects{{32, 0, 64, 32}}));
    surface.MarkChanged(-5, 60, 500, 500);  // clipped to the surface
    EXPECT_EQ(surface.TakeChanges(), (Rects{{0, 32, 100, 32}, {0, 64, 100, 6}}));
    surface.MarkChanged(0, 0, 100, 70);
    ASSERT_TRUE(surface.Changed());
    surface.ForgetChanges();
    EXPECT_FALSE(surface.Changed());
    EXPECT_EQ(surface.TakeChanges(), Rects{});
}

TEST(Framebuffer, PaintedAfreshAllOfItChangesAndTheCanvasKeepsItsSettings) {
    Framebuffer surface;
    surface.Resize(100, 70);
    surface.Canvas().Pen.Color = clRed;
    surface.PaintAfresh([](TCanvas& canvas) {
        canvas.Pen.Color = clBlue;  // a painting with settings of its own
        canvas.Buffer().Fill(clGreen);
    });
    EXPECT_EQ(surface.Pixels().Pixel(99, 69), clGreen);
    EXPECT_EQ(surface.Canvas().Pen.Color, clRed);
    EXPECT_EQ(surface.TakeChanges(), (Rects{{0, 0, 100, 32}, {0, 32, 100, 32}, {0, 64, 100, 6}}));
    EXPECT_EQ(surface.TakeChanges(), Rects{});
}

}  // namespace
}  // namespace tamrin
