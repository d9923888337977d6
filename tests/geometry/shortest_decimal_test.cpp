#include "shortest_decimal.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrin {
namespace {

TEST(ShortestDecimal, FoldsThePointAndTheZerosIntoTheExponent) {
    struct Case {
        std::string text;
        std::string shortest;
    };
    const Case cases[] = {
        {"0.5", "0.5e0"},
        {"  -0.05", "-0.5e-1"},
        {"+12.5", "0.125e2"},
        {"100", "0.1e3"},
        {"00.0500", "0.5e-1"},
        {".25e+3", "0.25e3"},
        {"5.", "0.5e1"},
        {"50E-2", "0.5e0"},
        {"0", "0"},
        {"-0.000", "-0"},
        {"0e99999999999999999999", "0"},
        // The point moved far either way, as a long text can move it.
        {"0." + std::string(100010, '0') + "7961e100010", "0.7961e0"},
        {"7961" + std::string(100010, '0') + "e-100014", "0.7961e0"},
        // Exponents beyond any long double saturate, whatever their length.
        {"1e99999999999999999999", "0.1e1000000000"},
        {"1e-99999999999999999999", "0.1e-999999999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortestDecimal(c.text), c.shortest) << c.text.substr(0, 40);
}

// Every significant digit is kept: the correctly rounded value depends on the last one.
TEST(ShortestDecimal, KeepsEverySignificantDigit) {
    const std::string digits =
        "79632018848860691709258714798824740910276887007057666778564453125"
        "0000000001";
    EXPECT_EQ(ShortestDecimal("0." + digits), "0." + digits + "e0");
    EXPECT_EQ(ShortestDecimal("0.00000" + digits + "e+5"), "0." + digits + "e0");
}

}  // namespace
}  // namespace tamrin
