#include "figure.h"
#include "run_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <string>

namespace tamrin {
namespace {

struct IntersectCase {
    const char* line;
    double C, B, A;
    PlanePoint P1, P2;
};

const double kHalfSqrt3 = std::sqrt(3.0) / 2;
const double kHalfSqrt2 = std::sqrt(2.0) / 2;

void PrintTo(const IntersectCase& c, std::ostream* os) {
    *os << c.line;
}

// A test name spelled from the line's equation: "x + y = 1" is x_plus_y_eq_1.
std::string NameOfLine(const ::testing::TestParamInfo<IntersectCase>& info) {
    static const std::map<char, std::string> kSpelled = {
        {' ', ""}, {'=', "_eq_"}, {'+', "_plus_"}, {'-', "minus_"}, {'.', "_"}};
    std::string name;
    for (const char* c = info.param.line; *c != '\0'; ++c) {
        const auto spelled = kSpelled.find(*c);
        name += spelled != kSpelled.end() ? spelled->second : std::string(1, *c);
    }
    return name;
}

class IntersectLineWithCircleTest : public ::testing::TestWithParam<IntersectCase> {};

TEST_P(IntersectLineWithCircleTest, GivesBothPointsInTheirOrder) {
    const IntersectCase& c = GetParam();
    const LineCircleIntersection result = IntersectLineWithCircle(c.C, c.B, c.A);
    EXPECT_NEAR(result.P1.x, c.P1.x, 1e-15) << c.line;
    EXPECT_NEAR(result.P1.y, c.P1.y, 1e-15) << c.line;
    EXPECT_NEAR(result.P2.x, c.P2.x, 1e-15) << c.line;
    EXPECT_NEAR(result.P2.y, c.P2.y, 1e-15) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, IntersectLineWithCircleTest,
    ::testing::Values(
        IntersectCase{"x = 0.5", 1, 0, 0.5, {0.5, kHalfSqrt3}, {0.5, -kHalfSqrt3}},
        IntersectCase{"2x = -1", 2, 0, -1, {-0.5, kHalfSqrt3}, {-0.5, -kHalfSqrt3}},
        IntersectCase{"y = 0.5", 0, 1, 0.5, {kHalfSqrt3, 0.5}, {-kHalfSqrt3, 0.5}},
        IntersectCase{"-y = 0.5", 0, -1, 0.5, {kHalfSqrt3, -0.5}, {-kHalfSqrt3, -0.5}},
        IntersectCase{"y = x", 1, -1, 0, {-kHalfSqrt2, -kHalfSqrt2}, {kHalfSqrt2, kHalfSqrt2}},
        IntersectCase{"x + y = 1", 1, 1, 1, {0, 1}, {1, 0}},
        // Outside the contract the absolute value hides the miss: points off the circle.
        IntersectCase{"y = 2", 0, 1, 2, {std::sqrt(3.0), 2}, {-std::sqrt(3.0), 2}}),
    NameOfLine);

TEST(IntersectLineWithCircle, GeneralCasePointsLieOnLineAndCircle) {
    for (double angle = 0.05; angle < 6.28; angle += 0.37) {
        for (double A : {-0.9, -0.3, 0.0, 0.6, 0.95}) {
            const double C = std::cos(angle);
            const double B = std::sin(angle);
            const LineCircleIntersection r = IntersectLineWithCircle(C, B, A);
            for (const PlanePoint& p : {r.P1, r.P2}) {
                EXPECT_NEAR(p.x * p.x + p.y * p.y, 1, 1e-12);
                EXPECT_NEAR(C * p.x + B * p.y, A, 1e-12);
            }
            EXPECT_LE(r.P1.x, r.P2.x);
        }
    }
}

// The text of the floating-point error the call raises, or "" when it raises none.
std::string ErrorOf(double C, double B, double A) {
    try {
        IntersectLineWithCircle(C, B, A);
    } catch (const FloatingPointError& error) {
        return error.what();
    }
    return "";
}

struct FailingLine {
    const char* line;
    double C, B, A;
    const char* error;
};

const char* const kDivisionByZero = "Floating point division by zero";
const char* const kInvalid = "Invalid floating point operation";

// Lines of real runs at the frame where the altitude through R and H is vertical (frames 20, 10
// and 6283 of these offsets): the altitude, through the vertex R = (cos t, sin t) and H, and
// the side perpendicular to it through their midpoint. Their bits are those ConstructFamilyTriangle
// computes there, kept whole, as the rounding of these very digits decides the outcome;
// TheLinesOfARunAreThoseOfTheirFrame ties them to the geometry of their frame.
struct LineOfARun {
    enum Kind { kAltitude, kSide };
    const char* offset;
    Kind kind;
    double C, B, A;

    std::string Name() const {
        return std::string(kind == kAltitude ? "altitude" : "side") + " of " + offset +
               " at frame " + std::to_string(test::FrameOfVerticalAltitude(ParseOffset(offset)));
    }
};

// Nearly vertical (B near 1e-8), so that the quadratic's terms are near 1e26 and their rounding
// leaves a negative discriminant.
const LineOfARun kAltitudes[] = {
    {"0,9998", LineOfARun::kAltitude, 0x1.47a87cda5586ap-6, -0x1.ca1fadp-28, 0x1.4797b62c01704p-6},
    {"0,99995", LineOfARun::kAltitude, 0x1.47acae915e808p-7, -0x1.ca20d8p-32, 0x1.47a87cd80b218p-7},
    {"0,999999999999", LineOfARun::kAltitude, -0x1.849e08a0c1beep-13, 0x1.26f3502p-26,
     -0x1.849e08a0c0139p-13},
};
// Nearly horizontal, and they meet the circle.
const LineOfARun kSides[] = {
    {"0,9998", LineOfARun::kSide, -0x1.ca1fadp-28, -0x1.47a87cda5586ap-6, -0x1.a36371ea52b55p-13},
    {"0,999999999999", LineOfARun::kSide, 0x1.26f3502p-26, 0x1.849e08a0c1beep-13,
     -0x1.19795d2fb4478p-40},
};

TEST(IntersectLineWithCircle, ALineWithoutIntersectionRaisesTheFloatingPointError) {
    const FailingLine lines[] = {
        {"no line, A = 0", 0, 0, 0, kDivisionByZero},
        {"no line, A = 1", 0, 0, 1, kDivisionByZero},
        {"x + y = 3, a miss", 1, 1, 3, kInvalid},
        {"-x + 0.5y = 2, a miss", -1, 0.5, 2, kInvalid},
    };
    for (const FailingLine& l : lines)
        EXPECT_EQ(ErrorOf(l.C, l.B, l.A), l.error) << l.line;
    for (const LineOfARun& l : kAltitudes)
        EXPECT_EQ(ErrorOf(l.C, l.B, l.A), kInvalid) << l.Name();
}

// The sides of those same frames are nearly horizontal and meet the circle: no error.
TEST(IntersectLineWithCircle, TheSidesOfThoseFramesStillIntersect) {
    for (const LineOfARun& l : kSides) {
        EXPECT_EQ(ErrorOf(l.C, l.B, l.A), "") << l.Name();
        const LineCircleIntersection r = IntersectLineWithCircle(l.C, l.B, l.A);
        for (const PlanePoint& p : {r.P1, r.P2})
            EXPECT_NEAR(std::hypot(p.x, p.y), 1, 1e-9) << l.Name();
    }
}

// The altitude C*x + B*y = A through R and H has C = sin t, B = h - cos t and passes through R;
// the side has C = h - cos t, B = -sin t and passes through the midpoint of R and H, so that
// A = (h^2 - 1) / 2. At the frame of a vertical altitude, B of the altitude is near 0.
TEST(IntersectLineWithCircle, TheLinesOfARunAreThoseOfTheirFrame) {
    constexpr double kRounding = 1e-15;
    for (const LineOfARun& l : kAltitudes) {
        SCOPED_TRACE(l.Name());
        const double h = ParseOffset(l.offset);
        const int frame = test::FrameOfVerticalAltitude(h);
        ASSERT_GT(frame, 0);
        const double t = test::TOfFrame(frame);
        EXPECT_NEAR(l.C, std::sin(t), kRounding);
        EXPECT_NEAR(l.B, h - std::cos(t), kRounding);
        EXPECT_NEAR(l.A, l.C * std::cos(t) + l.B * std::sin(t), kRounding);
        EXPECT_LT(std::fabs(l.B), 1e-7) << "nearly vertical";
    }
    for (const LineOfARun& l : kSides) {
        SCOPED_TRACE(l.Name());
        const double h = ParseOffset(l.offset);
        const int frame = test::FrameOfVerticalAltitude(h);
        ASSERT_GT(frame, 0);
        const double t = test::TOfFrame(frame);
        EXPECT_NEAR(l.C, h - std::cos(t), kRounding);
        EXPECT_NEAR(l.B, -std::sin(t), kRounding);
        EXPECT_NEAR(l.A, (h * h - 1) / 2, kRounding);
    }
}

}  // namespace
}  // namespace tamrin
