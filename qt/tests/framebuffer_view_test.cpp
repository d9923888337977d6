/*
 * Checks that a framebuffer's changed tiles become the region Qt has to paint, and that the image
 * made of its pixels shares their memory.
 */
#include "framebuffer_view.h"

#include "framebuffer.h"

#include <gtest/gtest.h>

namespace tamrin {
namespace {

TEST(FramebufferView, TheChangedTilesAreTheRegionQtPaints) {
    Framebuffer surface;
    surface.Resize(100, 70);
    surface.Canvas().Pixels(33, 40) = clRed;
    surface.Canvas().Pixels(99, 69) = clRed;
    surface.Canvas().Pixels(0, 0) = clRed;
    surface.Canvas().MoveTo(0, 50);
    surface.Canvas().LineTo(100, 50);  // a run of tiles beside one already marked
    QRegion expected;
    expected += QRect(0, 0, 32, 32);
    // The line crosses all four tiles of the second row, the one holding (33, 40) among them, so
    // they merge into one rectangle.
    expected += QRect(0, 32, 100, 32);
    // Pixel (99, 69) lies in the tile starting at (96, 64), which the 100x70 surface cuts to 4x6.
    expected += QRect(96, 64, 4, 6);
    const QRegion region = RegionOf(surface.TakeChanges());
    EXPECT_EQ(region, expected);
    EXPECT_EQ(region.rectCount(), 3) << "one rectangle a run of tiles";
    EXPECT_TRUE(RegionOf({}).isEmpty());
}

TEST(FramebufferView, TheImageShowsThePixelsAsTheyAre) {
    Framebuffer surface;
    surface.Resize(40, 30);
    surface.Canvas().Pixels(39, 29) = clRed;
    const QImage image = ImageOf(surface.Pixels());
    EXPECT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(image.pixel(39, 29), PixelBuffer::Encode(clRed));
    surface.Canvas().Pixels(1, 2) = clBlue;
    EXPECT_EQ(image.pixel(1, 2), PixelBuffer::Encode(clBlue)) << "no copy";
}

}  // namespace
}  // namespace tamrin
