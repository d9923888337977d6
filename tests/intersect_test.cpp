/*
 * Checks IntersectLineWithCircle, which cuts the line C*x + B*y = A with the unit circle around
 * the origin, both for the coordinates and for which point comes first. A table of named lines
 * gives exact expected points, mostly for lines parallel to an axis. A sweep over directions and
 * distances checks the equations themselves, and a last test takes a line that misses the circle.
 */
#include "figure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <string>

namespace tamrin {
namespace {

struct IntersectCase {
    const char* line;
    // In the order of the function's parameters, for C*x + B*y = A: "x + y = 1" is 1, 1, 1 and "-y
    // = 0.5" is 0, -1, 0.5.
    double C, B, A;
    PlanePoint P1, P2;
};

const double kHalfSqrt3 = std::sqrt(3.0) / 2;
const double kHalfSqrt2 = std::sqrt(2.0) / 2;

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// IntersectCase.
void PrintTo(const IntersectCase& c, std::ostream* os) {
    *os << c.line;
}

// A test name spelled from the line's equation: "x + y = 1" is x_plus_y_eq_1.
std::string NameOfLine(const ::testing::TestParamInfo<IntersectCase>& info) {
    // GoogleTest wants parameter names that are unique and free of spaces and punctuation. "2x =
    // -1" becomes 2x_eq_minus_1; a character not listed is copied, so a line with a new sign needs
    // an entry here.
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
    // At values near 1 this tolerance is only a few units in the last place of a double.
    EXPECT_NEAR(result.P1.x, c.P1.x, 1e-15) << c.line;
    EXPECT_NEAR(result.P1.y, c.P1.y, 1e-15) << c.line;
    EXPECT_NEAR(result.P2.x, c.P2.x, 1e-15) << c.line;
    EXPECT_NEAR(result.P2.y, c.P2.y, 1e-15) << c.line;
}

// The expected order depends on the direction: the upper point first on a vertical line, the right
// one first on a horizontal line, the left one first on a slanting line.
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
            // (C, B) has length 1, so |A| is the line's distance from the origin; below 1, the
            // line meets the circle twice. The angles step past the multiples of a quarter turn,
            // so neither C nor B comes near enough to zero to be an axis-parallel case.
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

TEST(IntersectLineWithCircle, MissInTheGeneralCaseIsNotANumber) {
    // x + y = 3 lies 3 / sqrt(2), about 2.12, from the origin. Unlike "y = 2" in the table, this
    // miss gives no finite points.
    const LineCircleIntersection r = IntersectLineWithCircle(1, 1, 3);
    EXPECT_TRUE(std::isnan(r.P1.x));
    EXPECT_TRUE(std::isnan(r.P2.x));
}

}  // namespace
}  // namespace tamrin
