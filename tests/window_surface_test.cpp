/*
 * Checks which parts of a surface are reported for copying after drawing, and when the next
 * present is due. Drawing goes through the surface's canvas, and taking the damage also resets it,
 * so each expectation covers only what was drawn since the last take. Times are passed in, so no
 * test waits.
 */
#include "window_surface.h"

#include <gtest/gtest.h>

namespace tamrin {
namespace {

using namespace std::chrono_literals;

// Pixel (99, 69) lies in the tile at (96, 64), of which only 100 - 96 = 4 columns and 70 - 64 = 6
// rows are on the surface.
TEST(WindowSurface, DamageIsTheChangedTilesClippedToTheSurface) {
    WindowSurface surface;
    surface.Resize(100, 70);  // neither side a whole number of tiles
    EXPECT_TRUE(surface.TakeDamage().isEmpty());

    surface.Canvas().Pixels(33, 40) = clRed;
    surface.Canvas().Pixels(99, 69) = clRed;
    surface.Canvas().Pixels(0, 0) = clRed;
    surface.Canvas().Pixels(31, 0) = clRed;  // the same tile again
    QRegion expected;
    expected += QRect(32, 32, 32, 32);
    expected += QRect(96, 64, 4, 6);
    expected += QRect(0, 0, 32, 32);
    EXPECT_EQ(surface.TakeDamage(), expected);
    EXPECT_TRUE(surface.TakeDamage().isEmpty()) << "taking the damage leaves it clean";

    surface.Canvas().Pixels(33, 40) = clRed;  // no change of value, nothing to copy
    EXPECT_TRUE(surface.TakeDamage().isEmpty());
}

TEST(WindowSurface, ALineMarksARunOfTilesPerTileRow) {
    WindowSurface surface;
    surface.Resize(256, 64);
    surface.Canvas().MoveTo(10, 5);
    surface.Canvas().LineTo(200, 5);
    // x = 200 falls in the tile 192 .. 223, hence the width of 224.
    EXPECT_EQ(surface.TakeDamage(), QRegion(QRect(0, 0, 224, 32)));
}

TEST(WindowSurface, APresentIsDueOnceARefreshIntervalHasPassed) {
    WindowSurface surface;
    const WindowSurface::Clock::time_point start{};
    EXPECT_TRUE(surface.PresentDue(start, 60)) << "nothing presented yet";
    surface.MarkPresented(start);
    // An interval is about 16.7 ms at 60 Hz and 6.9 ms at 144 Hz, so each pair of times lies on
    // either side of it.
    EXPECT_FALSE(surface.PresentDue(start + 10ms, 60));
    EXPECT_TRUE(surface.PresentDue(start + 17ms, 60));
    EXPECT_FALSE(surface.PresentDue(start + 6ms, 144));
    EXPECT_TRUE(surface.PresentDue(start + 7ms, 144));
    // A screen that does not know its rate counts as 60 Hz.
    EXPECT_FALSE(surface.PresentDue(start + 10ms, 0));
    EXPECT_TRUE(surface.PresentDue(start + 17ms, 0));
}

}  // namespace
}  // namespace tamrin
