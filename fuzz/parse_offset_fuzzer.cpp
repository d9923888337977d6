// Checks ParseOffset against a second reading of the same form: a regular expression for the
// syntax and the C library's strtold for the value. The reader under test is hand-written; the
// two must agree on every text, including embedded NULs and bytes above 0x7F.

#include "figure.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

namespace {

// libstdc++'s regex matcher recurses once per character and would overflow the stack on much
// longer texts; the reader under test has no path that only a longer text takes.
constexpr std::size_t kMaxTextSize = 4096;

// Spaces, a sign, then a non-empty rest made of digits, an optional point and fraction and an
// optional exponent. The look-ahead is what forbids a bare sign; "." and "E5" pass.
const std::regex& AcceptedForm() {
    static const std::regex form(R"( *[+-]?(?=.)[0-9]*(\.[0-9]*)?([eE][+-]?[0-9]+)?)",
                                 std::regex::ECMAScript | std::regex::optimize);
    return form;
}

struct Reading {
    bool overflows = false;
    double value = 0;
};

Reading ExpectedReading(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    if (!std::regex_match(text, AcceptedForm()))
        return {};
    // The fuzzer never leaves the "C" locale, so strtold reads a point. A mantissa without a
    // digit ("-.e7") is no number to strtold, which then gives 0, as ParseOffset must.
    const double value = static_cast<double>(std::strtold(text.c_str(), nullptr));
    if (std::isinf(value))
        return {true, 0};
    if (std::fabs(value) >= 1)
        return {};
    return {false, value};
}

std::string Printable(const std::string& text) {
    std::string shown;
    for (unsigned char ch : text) {
        if (ch >= 0x20 && ch < 0x7F && ch != '\\') {
            shown += char(ch);
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", ch);
            shown += escape;
        }
    }
    return shown;
}

std::string Describe(const Reading& reading) {
    if (reading.overflows)
        return "FloatingPointOverflow";
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.17g", reading.value);
    return shown;
}

[[noreturn]] void Disagree(const std::string& text, const Reading& expected,
                           const Reading& actual) {
    std::fprintf(stderr, "ParseOffset(\"%s\") gave %s; expected %s\n", Printable(text).c_str(),
                 Describe(actual).c_str(), Describe(expected).c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxTextSize)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Reading expected = ExpectedReading(text);
    try {
        const double actual = tamrin::ParseOffset(text);
        // Bit for bit: the sign of a zero and the last place of the fraction both count.
        if (expected.overflows ||
            std::bit_cast<std::uint64_t>(actual) != std::bit_cast<std::uint64_t>(expected.value))
            Disagree(text, expected, {false, actual});
    } catch (const tamrin::FloatingPointOverflow&) {
        if (!expected.overflows)
            Disagree(text, expected, {true, 0});
    }
    return 0;
}
