#include "canvas.h"
#include "figure.h"
#include "run_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

namespace tamrin {
namespace {

constexpr double kPi = std::numbers::pi;

struct TriangleCase {
    const char* name;
    double h;
    double t;
    PixelPoint Q1, Q2, QV;
};

void PrintTo(const TriangleCase& c, std::ostream* os) {
    *os << "h = " << c.h << ", t = " << c.t;
}

class FamilyTrianglePixels : public ::testing::TestWithParam<TriangleCase> {};

TEST_P(FamilyTrianglePixels, CornersMapToTheirPixels) {
    const TriangleCase& c = GetParam();
    const FamilyTriangle triangle = ConstructFamilyTriangle(c.t, {c.h, 364});
    EXPECT_EQ(triangle.Q1, c.Q1);
    EXPECT_EQ(triangle.Q2, c.Q2);
    EXPECT_EQ(triangle.QV, c.QV);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FamilyTrianglePixels,
    ::testing::Values(
        TriangleCase{"Equilateral_h0_t0", 0, 0, {546, 49}, {546, 679}, {0, 364}},
        TriangleCase{"h0_5_t0", 0.5, 0, {637, 124}, {637, 604}, {0, 364}},
        TriangleCase{"h0_5_tHalfPi", 0.5, kPi / 2, {3, 408}, {616, 102}, {655, 582}},
        TriangleCase{"h0_5_tHalfPiLessATurn", 0.5, -1.5 * kPi, {3, 408}, {616, 102}, {655, 582}}),
    [](const ::testing::TestParamInfo<TriangleCase>& info) { return info.param.name; });

TEST(ConstructFamilyTriangle, PlanePointsOfTheKnownTriangles) {
    // With h = 0 and t = 0 the altitude meets the circle first at R itself, so U2 is the vertex.
    const FamilyTriangle equilateral = ConstructFamilyTriangle(0, {0, 364});
    EXPECT_NEAR(equilateral.P1.x, 0.5, 1e-15);
    EXPECT_NEAR(equilateral.P1.y, std::sqrt(3.0) / 2, 1e-15);
    EXPECT_NEAR(equilateral.P2.y, -std::sqrt(3.0) / 2, 1e-15);
    EXPECT_NEAR(equilateral.V.x, -1, 1e-15);
    EXPECT_NEAR(equilateral.V.y, 0, 1e-15);

    const FamilyTriangle quarter = ConstructFamilyTriangle(kPi / 2, {0.5, 364});
    EXPECT_NEAR(quarter.P1.x, (-3 - 2 * std::sqrt(71.0)) / 20, 1e-15);
    EXPECT_NEAR(quarter.P2.x, (-3 + 2 * std::sqrt(71.0)) / 20, 1e-15);
    EXPECT_NEAR(quarter.P1.y, quarter.P1.x / 2 + 0.375, 1e-15);
    EXPECT_NEAR(quarter.V.x, 0.8, 1e-15);
    EXPECT_NEAR(quarter.V.y, -0.6, 1e-15);
}

double DistanceFromLine(PlanePoint p, PlanePoint a, PlanePoint b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return std::fabs(dy * (p.x - a.x) - dx * (p.y - a.y)) / std::hypot(dx, dy);
}

// Inscribed in the unit circle, orthocentre H = sum of the corners, and every side tangent to
// the ellipse with foci O and H: the foci's distances from a tangent multiply to b^2.
TEST(ConstructFamilyTriangle, EveryMemberHasOrthocentreHAndTouchesTheEllipse) {
    const int frames = test::FramesOfFullRun();
    for (double h : {-0.999, -0.75, -0.2, 0.0, 0.4, 0.9, 0.999}) {
        const double semiMinorSquared = (1 - h * h) / 4;
        // Where R comes close to H the lines' coefficients are tiny and the quadratic loses
        // digits; a pixel is 1e-3 of the radius, so this still proves every pixel.
        const double tolerance = 1e-9;
        const double onCircle = 1e-9;
        for (int k = 0; k < frames; k += 7) {
            const double t = k * 0.001;
            const FamilyTriangle tri = ConstructFamilyTriangle(t, {h, 400});
            const PlanePoint corners[] = {tri.P1, tri.P2, tri.V};
            for (const PlanePoint& p : corners)
                ASSERT_NEAR(std::hypot(p.x, p.y), 1, onCircle) << "h=" << h << " t=" << t;
            EXPECT_NEAR(tri.P1.x + tri.P2.x + tri.V.x, h, 1e-9) << "h=" << h << " t=" << t;
            EXPECT_NEAR(tri.P1.y + tri.P2.y + tri.V.y, 0, 1e-9) << "h=" << h << " t=" << t;
            for (int side = 0; side < 3; ++side) {
                const PlanePoint a = corners[side];
                const PlanePoint b = corners[(side + 1) % 3];
                const double product =
                    DistanceFromLine({0, 0}, a, b) * DistanceFromLine({h, 0}, a, b);
                EXPECT_NEAR(product, semiMinorSquared, tolerance)
                    << "h=" << h << " t=" << t << " side " << side;
            }
        }
    }
}

class DrawFamilyTriangleTest : public ::testing::Test {
protected:
    static constexpr int kSize = 300;
    PixelBuffer buffer{kSize + 40, kSize + 40};
    TCanvas canvas{buffer};

    void DrawDisc() {
        canvas.Pen.Color = clRed;
        canvas.Brush.Color = clYellow;
        canvas.Ellipse(0, 0, kSize, kSize);
    }
    std::vector<std::uint32_t> Snapshot() const {
        return {buffer.Bits(), buffer.Bits() + std::size_t(buffer.Stride()) * buffer.Height()};
    }
};

TEST_F(DrawFamilyTriangleTest, DrawsTheThreeSidesAndEndsAtTheVertex) {
    PixelBuffer large(768, 768);
    TCanvas canvas(large);
    const PixelBuffer& buffer = large;
    canvas.Pen.Color = clBlue;
    DrawFamilyTriangle(0, {0, 364}, canvas);
    EXPECT_EQ(canvas.PenPos().X, 0);
    EXPECT_EQ(canvas.PenPos().Y, 364);
    EXPECT_EQ(buffer.Pixel(546, 49), clBlue);   // Q1, where two sides start
    EXPECT_EQ(buffer.Pixel(546, 678), clBlue);  // the last pixel of the side Q1-Q2
    EXPECT_EQ(buffer.Pixel(546, 679), clBlue);  // Q2 starts the third side
    EXPECT_EQ(buffer.Pixel(0, 364), clWhite);   // the vertex only ends sides
    EXPECT_EQ(buffer.Pixel(1, 363), clBlue);    // the sides towards it, one row apart
    EXPECT_EQ(buffer.Pixel(1, 365), clBlue);
}

TEST_F(DrawFamilyTriangleTest, DrawingAgainInYellowErasesFromTheDisc) {
    DrawDisc();
    const int frames = test::FramesOfFullRun();
    for (double h : {0.0, 0.5, -0.999}) {
        const TriangleFamily family{h, kSize / 2};
        for (int k = 0; k < frames; k += 13) {
            const double t = k * 0.001;
            const std::vector<std::uint32_t> before = Snapshot();
            canvas.Pen.Color = clBlue;
            DrawFamilyTriangle(t, family, canvas);
            ASSERT_NE(Snapshot(), before);
            canvas.Pen.Color = clYellow;
            DrawFamilyTriangle(t, family, canvas);

            const std::vector<std::uint32_t> after = Snapshot();
            for (std::size_t i = 0; i < after.size(); ++i) {
                const bool wasDisc = PixelBuffer::Decode(before[i]) == clYellow;
                if (wasDisc || PixelBuffer::Decode(after[i]) == clBlue) {
                    ASSERT_EQ(after[i], before[i]) << "h=" << h << " t=" << t << " pixel " << i;
                }
            }
            // Mend the outline the erasing cut through, as every frame does.
            canvas.Pen.Color = clRed;
            canvas.Brush.Style = bsClear;
            canvas.Ellipse(0, 0, kSize, kSize);
        }
    }
}

// Frames of real runs whose altitude is so nearly vertical that its intersection fails: the
// member raises the error and nothing of it is drawn; the frame before draws as usual.
TEST_F(DrawFamilyTriangleTest, AMemberWhoseAltitudeFailsRaisesTheErrorAndDrawsNothing) {
    // Frames 20, 10 and 6283: where the altitude through R and H is vertical.
    canvas.Pen.Color = clBlue;
    for (const char* offset : {"0,9998", "0,99995", "0,999999999999"}) {
        SCOPED_TRACE(offset);
        const double h = ParseOffset(offset);
        const int frame = test::FrameOfVerticalAltitude(h);
        ASSERT_GT(frame, 0) << "the run reaches a vertical altitude";
        buffer.Fill(clWhite);
        const TriangleFamily family{h, kSize / 2};
        const std::vector<std::uint32_t> before = Snapshot();
        try {
            DrawFamilyTriangle(test::TOfFrame(frame), family, canvas);
            ADD_FAILURE() << "frame " << frame << ": no error";
        } catch (const InvalidFloatingPointOperation& error) {
            EXPECT_STREQ(error.what(), "Invalid floating point operation");
        }
        EXPECT_EQ(Snapshot(), before) << "nothing drawn";

        DrawFamilyTriangle(test::TOfFrame(frame - 1), family, canvas);
        EXPECT_NE(Snapshot(), before) << "frame " << frame - 1;
    }
}

}  // namespace
}  // namespace tamrin
