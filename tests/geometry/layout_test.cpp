/*
 * Checks the integer arithmetic that turns unit-circle coordinates into pixels, and a window size
 * with an offset into the figure's boxes. The ToPixel tests fix truncation, the error for a
 * product that is no int, and the wraparound of the sums. The ComputeFigureLayout tests compare
 * exact pixels for chosen sizes, then two relations between the boxes over several sizes and
 * offsets. No test leaves state for another.
 */
#include "figure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tamrin {
namespace {

TEST(ToPixel, TruncatesTowardZero) {
    // The x term is added and the y term subtracted: 10 + trunc(9.9) = 19 here, and 10 -
    // trunc(-0.7) = 10 on the next line.
    EXPECT_EQ(ToPixel(10, 0.99, 0), (PixelPoint{19, 10}));    // rounding would give 20
    EXPECT_EQ(ToPixel(10, 0, -0.07), (PixelPoint{10, 10}));   // rounding would give 11
    EXPECT_EQ(ToPixel(10, -0.99, 0.99), (PixelPoint{1, 1}));  // toward zero, not down
    EXPECT_EQ(ToPixel(364, 1, -1), (PixelPoint{728, 728}));
}

// The products c*x and c*y are truncated to 32-bit integers: what is no such integer is an
// invalid operation; the sums with c wrap around.
TEST(ToPixel, AProductThatIsNoIntIsAnInvalidOperation) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        int c;
        double x, y;
    };
    // 2147483648 and -2147483649 are the first whole numbers outside the int range; 2 * 1073741824
    // reaches the former although x alone would fit.
    const Case invalid[] = {
        {"x not a number", 492, nan, 0},
        {"y not a number", 492, 0, -nan},
        {"far beyond the int range", 492, 1e300, 0},
        {"just above the int range", 1, 0, 2147483648.0},
        {"just below it", 1, -2147483649.0, 0},
        {"the product, not x, decides", 2, 0, 1073741824.0},
    };
    for (const Case& c : invalid) {
        try {
            ToPixel(c.c, c.x, c.y);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const InvalidFloatingPointOperation& error) {
            EXPECT_STREQ(error.what(), "Invalid floating point operation") << c.what;
        }
    }

    constexpr int kMin = std::numeric_limits<int>::min();
    EXPECT_EQ(ToPixel(0, 1e300, -1e300), (PixelPoint{0, 0})) << "a product of 0";
    // The fraction goes first, so -2147483648.9 still counts as -2147483648 and x is kMin + 1. For
    // y, 1 + 2147483647 passes the top of the range and wraps to kMin.
    EXPECT_EQ(ToPixel(1, -2147483648.9, -2147483647.9), (PixelPoint{kMin + 1, kMin}));
    EXPECT_EQ(ToPixel(1, 2147483647.9, -2147483648.9), (PixelPoint{kMin, kMin + 1}))
        << "both sums wrap around";
}

TEST(ComputeFigureLayout, HalfOffsetOnA768PixelScreen) {
    // S is 768 - 40 and c is half of it. H.X is 364 + 182 = 546, and cx lies midway between O and
    // H. The envelope's half height is sqrt(0.75) * 182 = 157.6, so its edges 206.4 and 521.6 are
    // cut to 206 and 521.
    const FigureLayout layout = ComputeFigureLayout(1024, 768, 0.5);
    EXPECT_EQ(layout.S, 728);
    EXPECT_EQ(layout.c, 364);
    EXPECT_EQ(layout.O, (PixelPoint{364, 364}));
    EXPECT_EQ(layout.H, (PixelPoint{546, 364}));
    EXPECT_EQ(layout.cx, 455);
    EXPECT_EQ(layout.cy, 364);
    EXPECT_EQ(layout.a, 182);
    EXPECT_EQ(layout.circleBox, (PixelBox{0, 0, 728, 728}));
    EXPECT_EQ(layout.envelopeBox, (PixelBox{273, 206, 637, 521}));
    EXPECT_EQ(layout.eulerBox, (PixelBox{273, 182, 637, 546}));
}

TEST(ComputeFigureLayout, TakesTheSmallerSideAndDividesTowardZero) {
    EXPECT_EQ(ComputeFigureLayout(768, 1024, 0).S, 728);
    EXPECT_EQ(ComputeFigureLayout(768, 768, 0).S, 728);

    const FigureLayout negative = ComputeFigureLayout(1024, 768, -0.5);
    EXPECT_EQ(negative.H.X, 182);
    EXPECT_EQ(negative.cx, 273);

    // Odd sizes: the circle's box spans 0..S while O sits at S div 2.
    const FigureLayout odd = ComputeFigureLayout(1061, 1061, 0);
    EXPECT_EQ(odd.S, 1021);
    EXPECT_EQ(odd.c, 510);
    EXPECT_EQ(odd.a, 255);

    // A window smaller than 40 pixels: negative sizes, divisions toward zero.
    const FigureLayout tiny = ComputeFigureLayout(30, 500, 0);
    // -5 div 2 is -2 here; a shift or a floor would give -3.
    EXPECT_EQ(tiny.S, -10);
    EXPECT_EQ(tiny.c, -5);
    EXPECT_EQ(tiny.a, -2);
}

TEST(ComputeFigureLayout, WithoutOffsetTheEnvelopeIsTheEulerCircle) {
    for (int size : {200, 727, 768, 1080, 1441}) {
        const FigureLayout layout = ComputeFigureLayout(size + 300, size, 0);
        EXPECT_EQ(layout.H, layout.O);
        EXPECT_EQ(layout.envelopeBox, layout.eulerBox) << size;
        EXPECT_EQ(layout.eulerBox, (PixelBox{layout.c - layout.a, layout.c - layout.a,
                                             layout.c + layout.a, layout.c + layout.a}));
    }
}

TEST(ComputeFigureLayout, EnvelopeHeightFollowsTheSemiMinorAxis) {
    for (double h : {-0.999, -0.7, 0.3, 0.9, 0.999}) {
        const FigureLayout layout = ComputeFigureLayout(1280, 1024, h);
        const double semiMinor = std::sqrt(1 - h * h) * layout.a;
        // One pixel of slack, because the box edges are whole pixels and semiMinor is not.
        EXPECT_NEAR(layout.cy - layout.envelopeBox.top, semiMinor, 1.0) << h;
        EXPECT_NEAR(layout.envelopeBox.bottom - layout.cy, semiMinor, 1.0) << h;
        EXPECT_EQ(layout.envelopeBox.right - layout.envelopeBox.left, 2 * layout.a);
    }
}

}  // namespace
}  // namespace tamrin
