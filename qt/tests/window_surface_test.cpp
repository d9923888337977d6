#include "window_surface.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

namespace tamrin {
namespace {

using namespace std::chrono_literals;

// Pixels whose size their holder could change: by Resize, or by assigning other pixels.
template <typename Pixels>
concept Resizable = requires(Pixels& pixels) {
    pixels.Resize(1, 1);
}
|| std::is_assignable_v<Pixels&, PixelBuffer> || std::is_assignable_v<Pixels&, const PixelBuffer&>;
template <typename Reference>
constexpr bool kResizableThrough = Resizable<std::remove_reference_t<Reference>>;

// The surface's canvas keeps its damage at the size of the pixels, and only the surface's own
// Resize changes both: neither the surface nor a canvas hands out pixels another could resize.
static_assert(Resizable<PixelBuffer>, "the check recognises a resizable buffer");
static_assert(!kResizableThrough<decltype(std::declval<WindowSurface&>().Pixels())>);
static_assert(!kResizableThrough<decltype(std::declval<TCanvas&>().Buffer())>);

TEST(WindowSurface, DamageFollowsTheSurfacesResize) {
    WindowSurface surface;
    surface.Resize(300, 200);
    surface.Canvas().Pixels(299, 199) = clRed;
    surface.Resize(40, 30);  // smaller: marks at the old size would fall outside
    EXPECT_TRUE(surface.TakeDamage().isEmpty()) << "a new framebuffer starts clean";
    surface.Canvas().MoveTo(0, 29);
    surface.Canvas().LineTo(300, 29);
    EXPECT_EQ(surface.TakeDamage(), QRegion(QRect(0, 0, 40, 30)));
    EXPECT_EQ(surface.Pixels().Width(), 40);
}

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
    EXPECT_EQ(surface.TakeDamage(), QRegion(QRect(0, 0, 224, 32)));
}

TEST(WindowSurface, APresentIsDueOnceARefreshIntervalHasPassed) {
    WindowSurface surface;
    const WindowSurface::Clock::time_point start{};
    EXPECT_TRUE(surface.PresentDue(start, 60)) << "nothing presented yet";
    surface.MarkPresented(start);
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
