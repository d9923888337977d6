// The numbers the desktop (x86-64, x87 long double, glibc) gives, recorded in tests/data: the
// cosine and sine of every parameter a run uses, and ParseOffset of a table of texts. The same
// test checks the desktop against the record and, compiled to WebAssembly, the web build, and
// compiled for Windows and run under Wine, the Windows build.
// TAMRIN_WRITE_DESKTOP_NUMBERS=1 makes the desktop build write the record instead.

#include "extended.h"
#include "figure.h"
#include "frame_loop.h"

#include <gtest/gtest.h>

#if TAMRIN_HARDWARE_EXTENDED
#include <quadmath.h>
#endif

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace tamrin {
namespace {

const std::string kDataDir = TAMRIN_DESKTOP_NUMBERS_DIR;

bool Writing() {
    const char* value = std::getenv("TAMRIN_WRITE_DESKTOP_NUMBERS");
    return value != nullptr && std::string(value) == "1";
}

std::string Hex(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, bits);
    return text;
}

// Every t a run draws with: the frame sequence from 0 (nested runs restart it) up to the first
// value past 2*pi, at which the loop ends; the demonstrator's four final members; and the
// compact program's final triangles a fifth of a turn either side of that last t.
std::vector<double> RunParameters() {
    std::vector<double> parameters;
    double t = 0;
    do {
        parameters.push_back(t);
        t = ExtendedSum(t, 0.001);
    } while (t <= kFullTurn);
    parameters.push_back(t);
    for (double final : {3.1101767270538954, -4.71238898038469, -2.0420352248333655, 0.0})
        parameters.push_back(final);
    parameters.push_back(ExtendedSum(t, kFifthTurn));
    parameters.push_back(ExtendedSum(t, -kFifthTurn));
    return parameters;
}

std::string TrigLine(double t) {
    return Hex(t) + ' ' + Hex(static_cast<double>(Cos(Extended(t)))) + ' ' +
           Hex(static_cast<double>(Sin(Extended(t))));
}

std::vector<std::string> ReadRecord(const std::string& name) {
    std::ifstream file(kDataDir + "/" + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    }
    return lines;
}

void WriteRecord(const std::string& name, const std::string& header,
                 const std::vector<std::string>& lines) {
    std::ofstream file(kDataDir + "/" + name);
    file << "# " << header << '\n';
    for (const std::string& line : lines)
        file << line << '\n';
    ASSERT_TRUE(file.good()) << name;
}

// The record's lines against the computed ones; a difference names the first few lines.
void ExpectRecorded(const std::vector<std::string>& computed, const std::string& name) {
    const std::vector<std::string> recorded = ReadRecord(name);
    ASSERT_EQ(recorded.size(), computed.size()) << name << " missing or of another length";
    int differing = 0;
    for (std::size_t i = 0; i < computed.size(); ++i) {
        if (computed[i] == recorded[i])
            continue;
        if (++differing <= 5)
            ADD_FAILURE() << name << " line " << i << ": recorded " << recorded[i] << ", here "
                          << computed[i];
    }
    EXPECT_EQ(differing, 0) << "of " << computed.size() << " lines in " << name;
}

TEST(DesktopNumbers, CosineAndSineOfEveryRunParameterAreTheDesktops) {
    const std::vector<double> parameters = RunParameters();
    ASSERT_EQ(parameters.size(), 6285u + 6u);
    std::vector<std::string> lines;
    for (double t : parameters)
        lines.push_back(TrigLine(t));
    if (Writing()) {
        WriteRecord("run-parameters.txt",
                    "t, cos t, sin t as bits of doubles, glibc's extended cos/sin stored as "
                    "double: the frame sequence to the first t past 2*pi, then the final members",
                    lines);
        return;
    }
    ExpectRecorded(lines, "run-parameters.txt");
}

// The typed texts: plain and comma offsets, long fractions, exponents, the double's limits and
// overflow; then decimal texts within a hair of a value half way between two extended ones,
// where a reader that rounds twice (to a wider format, then to 64 bits) goes wrong.
std::vector<std::string> OffsetTexts() {
    std::vector<std::string> texts = {"0,5",
                                      "0.5",
                                      "-0,999",
                                      "0.1",
                                      ",3",
                                      "  +.25",
                                      "1e-5",
                                      "9.99E-1",
                                      "0.3333333333333333333333333",
                                      "0,70710678118654752440084436",
                                      "0.99999999999999999",
                                      "-0.99999999999999994449",
                                      "1e309",
                                      "-1e400",
                                      "1e5000",
                                      "1e-400",
                                      "4.9e-324",
                                      "2.4703282292062327208828439643e-324",
                                      "1e-4950",
                                      "2.2250738585072011e-308",
                                      "1.7976931348623158e308"};
    std::mt19937_64 engine(8);
    for (int i = 0; i < 300; ++i) {
        const int digits = 15 + static_cast<int>(engine() % 16);
        std::string text = (engine() & 1) ? "-0," : "0.";
        for (int d = 0; d < digits; ++d)
            text += static_cast<char>('0' + engine() % 10);
        texts.push_back(text);
    }
#if TAMRIN_HARDWARE_EXTENDED
    // Recorded from the desktop, which can write the exact decimal of a 65-bit value.
    for (int i = 0; i < 40; ++i) {
        // A double d in [0.5, 1) with an odd last bit, the double tie e = d + 2^-54 above it, and
        // the midpoint m = e - 2^-65 between e and the extended value below e. Just below m the
        // value is d; rounded to m first and then to even, it would become d's upper neighbour.
        const double d = 0.5 + static_cast<double>((engine() >> 12) | 1) * 0x1p-53;
        const __float128 midpoint = static_cast<__float128>(d) + static_cast<__float128>(0x1p-54) -
                                    static_cast<__float128>(0x1p-65);
        char exact[128];
        quadmath_snprintf(exact, sizeof exact, "%.70Qf", midpoint);
        std::string text = exact;
        text.erase(text.find_last_not_of('0') + 1);  // the exact expansion ends in 5
        texts.push_back(text);
        texts.push_back(text.substr(0, text.size() - 1) + "4999999999");
        texts.push_back(text + "0000000001");
    }
    // The same below 1/2, where zeros follow the point: a reader must count them to compare the
    // text with the midpoint's digits.
    for (int i = 0; i < 40; ++i) {
        const int scale = 1 + i % 12;
        const double d =
            std::ldexp(0.5 + static_cast<double>((engine() >> 12) | 1) * 0x1p-53, -scale);
        const __float128 midpoint = static_cast<__float128>(d) +
                                    static_cast<__float128>(std::ldexp(0x1p-54, -scale)) -
                                    static_cast<__float128>(std::ldexp(0x1p-65, -scale));
        char exact[128];
        quadmath_snprintf(exact, sizeof exact, "%.90Qf", midpoint);
        std::string text = exact;
        text.erase(text.find_last_not_of('0') + 1);
        texts.push_back(text.substr(0, text.size() - 1) + "4999999999");
        texts.push_back(text + "0000000001");
    }
#endif
    return texts;
}

std::string OffsetLine(const std::string& text) {
    try {
        return text + ' ' + Hex(ParseOffset(text));
    } catch (const FloatingPointOverflow&) {
        return text + " overflow";
    }
}

TEST(DesktopNumbers, ParseOffsetOfTheTextsIsTheDesktops) {
    if (Writing()) {
        std::vector<std::string> lines;
        for (const std::string& text : OffsetTexts())
            lines.push_back(OffsetLine(text));
        WriteRecord("offsets.txt", "typed text, then ParseOffset's double as bits or overflow",
                    lines);
        return;
    }
    const std::vector<std::string> recorded = ReadRecord("offsets.txt");
    ASSERT_GT(recorded.size(), 300u);
    std::vector<std::string> computed;
    for (const std::string& line : recorded)
        computed.push_back(OffsetLine(line.substr(0, line.rfind(' '))));
    ExpectRecorded(computed, "offsets.txt");
}

// A text just above the midpoint between an extended value that is a double tie (rounding to
// the even ...ffa) and the extended value above it (rounding to ...ffb), written with its point
// moved 100,010 places either way and an exponent moving it back: a reader that bounds the written
// exponent before adding the point's shift puts the text below the midpoint.
TEST(DesktopNumbers, AHalfWayTextReadsAsTheDesktopsHoweverFarItsPointIsMoved) {
    const std::string digits =
        "796320188488606917092587147988247409102768870070576667785644531250000000001";
    EXPECT_EQ(Hex(ParseOffset("0." + digits)), "3fe97b7479d67ffb");
    EXPECT_EQ(Hex(ParseOffset("0." + std::string(100010, '0') + digits + "e100010")),
              "3fe97b7479d67ffb");
    EXPECT_EQ(Hex(ParseOffset("0.00000" + digits + "e+5")), "3fe97b7479d67ffb");
    EXPECT_EQ(Hex(ParseOffset(digits + std::string(100010, '0') + "e-100085")), "3fe97b7479d67ffb");
}

}  // namespace
}  // namespace tamrin
