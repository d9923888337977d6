#include "figure.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace tamrin {
namespace {

struct OffsetCase {
    std::string text;
    double expected;
};

void PrintTo(const OffsetCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ParseOffsetTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(ParseOffsetTest, ReadsTheAcceptedFormAndNothingElse) {
    EXPECT_EQ(ParseOffset(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseOffsetTest,
    ::testing::Values(
        // Both decimal separators, leading spaces, signs.
        OffsetCase{"0,5", 0.5}, OffsetCase{"0.5", 0.5}, OffsetCase{"   0.5", 0.5},
        OffsetCase{"-0,999", -0.999}, OffsetCase{"+.25", 0.25}, OffsetCase{"5e-1", 0.5},
        OffsetCase{"50E-2", 0.5}, OffsetCase{".5e+0", 0.5}, OffsetCase{"5.", 0},
        OffsetCase{"0.", 0}, OffsetCase{"  -,5", -0.5},
        // An empty mantissa is accepted and means 0.
        OffsetCase{".", 0}, OffsetCase{"E5", 0}, OffsetCase{"-.e7", 0},
        // Not the accepted form.
        OffsetCase{"", 0}, OffsetCase{"0.5 ", 0}, OffsetCase{"abc", 0}, OffsetCase{"-", 0},
        OffsetCase{"+", 0}, OffsetCase{"0,5,1", 0}, OffsetCase{"e", 0}, OffsetCase{"5e", 0},
        OffsetCase{"5e+", 0}, OffsetCase{"\t0.5", 0}, OffsetCase{"\n0.5", 0},
        OffsetCase{"0x0.8p0", 0}, OffsetCase{"inf", 0}, OffsetCase{"nan", 0},
        OffsetCase{"-infinity", 0}, OffsetCase{"+-0.5", 0}, OffsetCase{" 0. 5", 0},
        OffsetCase{"0.5x", 0}, OffsetCase{"1e5.5", 0}, OffsetCase{"\xD0\x90", 0},
        // The range rule: magnitudes of 1 or more give 0.
        OffsetCase{"1", 0}, OffsetCase{"-1", 0}, OffsetCase{"1.5", 0}, OffsetCase{"1e5", 0},
        OffsetCase{"0.9999999999999999999", 0}, OffsetCase{"0.999", 0.999},
        OffsetCase{"-0.99999999999999988898", -0.99999999999999988898},
        // Underflow is not an error.
        OffsetCase{"1e-400", 0}, OffsetCase{"-1e-5000", 0}));

TEST(ParseOffset, TreatsAnEmbeddedNulAsPartOfTheText) {
    EXPECT_EQ(ParseOffset(std::string("0.5\0", 4)), 0);
}

TEST(ParseOffset, NumbersBeyondTheRangeOfADoubleOverflow) {
    for (const char* text : {"1e400", "-1e999", "1,8e308", "1e5000", "99999e99999"}) {
        try {
            ParseOffset(text);
            ADD_FAILURE() << text << " did not overflow";
        } catch (const FloatingPointOverflow& error) {
            EXPECT_STREQ(error.what(), "Floating point overflow") << text;
        }
    }
    EXPECT_EQ(ParseOffset("1.7e308"), 0);  // large but a double: the range rule applies
}

// A comma-decimal locale for LC_NUMERIC, or nullptr where none can be set. Windows has its own
// locale names built in (and Wine knows "Russian_Russia.1251", not "ru-RU"), so there one
// must be found.
const char* SetACommaDecimalLocale() {
#if defined(_WIN32)
    const char* names[] = {"Russian_Russia.1251", "German_Germany.1252"};
#else
    const char* names[] = {"ru_RU.UTF-8", "de_DE.UTF-8"};
#endif
    // Only a locale whose separator is a comma puts the reader to the test; Emscripten's C
    // library takes any name and keeps the point.
    for (const char* name : names) {
        if (std::setlocale(LC_NUMERIC, name) &&
            std::strcmp(std::localeconv()->decimal_point, ",") == 0)
            return name;
    }
    return nullptr;
}

TEST(ParseOffset, IgnoresTheProcessLocale) {
    // Qt switches the process to the user's locale, and a Windows user's may have a comma; it
    // must not matter.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    const char* name = SetACommaDecimalLocale();
#if defined(_WIN32)
    ASSERT_NE(name, nullptr) << "neither Russian_Russia.1251 nor German_Germany.1252 has a comma";
#else
    if (!name)
        GTEST_SKIP() << "no comma-decimal locale: neither ru_RU.UTF-8 nor de_DE.UTF-8 is "
                        "installed with a comma, and ctest's make_comma_locale could not make "
                        "ru_RU.UTF-8 (it needs the Debian package locales)";
#endif
    EXPECT_EQ(ParseOffset("0.5"), 0.5) << name;
    EXPECT_EQ(ParseOffset("0,25"), 0.25) << name;
    EXPECT_EQ(ParseOffset("-0.999"), -0.999) << name;
    // The process keeps its own locale.
    EXPECT_STREQ(std::localeconv()->decimal_point, ",") << name;
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
}  // namespace tamrin
