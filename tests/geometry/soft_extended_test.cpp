// The software extended format against the x87 itself: every operation, on edge values and on
// many random ones, and the geometry's own chains of operations, must give the same bits.
// Built only where long double is the x87 format.

#include "soft_extended.h"
#include "extended.h"
#include "frame_loop.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tamrin {
namespace {

// ToSoft and FromX87Bits copy raw bytes and rely on this format: a 64-bit significand with an
// explicit integer bit, then 16 bits of sign and exponent.
static_assert(LDBL_MANT_DIG == 64, "the reference is the x87's long double");

using Hard = long double;

// Copies the ten meaningful bytes of the long double, the significand first and the sign and
// exponent after it, and leaves out the padding that sizeof would include. The value 1 becomes
// 3FFF:8000000000000000. No arithmetic touches the value, so the software side starts from exactly
// the operand the x87 has.
SoftExtended ToSoft(Hard value) {
    std::uint64_t significand = 0;
    std::uint16_t signExponent = 0;
    std::memcpy(&significand, &value, 8);
    std::memcpy(&signExponent, reinterpret_cast<const char*>(&value) + 8, 2);
    return SoftExtended::FromBits(signExponent, significand);
}

// Comparing bits rather than values keeps 0.0 and -0.0 apart, which == would call equal.
std::uint64_t DoubleBits(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::string Describe(SoftExtended value) {
    char text[64];
    std::snprintf(text, sizeof text, "%04X:%016llX", value.SignExponent(),
                  static_cast<unsigned long long>(value.Significand()));
    return text;
}

// Equal bits, or both a NaN: which NaN an operation gives is not part of the contract.
::testing::AssertionResult Same(Hard expected, SoftExtended actual) {
    const SoftExtended wanted = ToSoft(expected);
    // This has to come before the bit comparison, since two NaNs may differ in sign or payload. A
    // NaN on one side only falls through and fails there.
    if (std::isnan(expected) && actual.IsNaN())
        return ::testing::AssertionSuccess();
    // The sign of a zero counts: 0000 and 8000 with a zero significand are different results,
    // although the values compare equal.
    if (wanted.SignExponent() == actual.SignExponent() &&
        wanted.Significand() == actual.Significand())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "x87 " << Describe(wanted) << " software " << Describe(actual);
}

::testing::AssertionResult SameDouble(double expected, double actual) {
    // The same rule as Same, for results already rounded to double: any two NaNs match, anything
    // else must agree in all 64 bits.
    if ((std::isnan(expected) && std::isnan(actual)) || DoubleBits(expected) == DoubleBits(actual))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << std::hexfloat << "x87 " << expected << " software " << actual;
}

constexpr Hard kInfinity = std::numeric_limits<Hard>::infinity();

// Values where the rounding is decided: zeros, infinities, a NaN, the ends of the range, ties
// and carries at 64 bits and at 53.
std::vector<Hard> EdgeValues() {
    const Hard one = 1;
    // The spacing of extended values from 1 up to 2. Below 1 the spacing is half as wide, so one -
    // ulp / 2 is the neighbor of 1 and is represented exactly.
    const Hard ulp = std::ldexp(one, -63);
    std::vector<Hard> values = {
        0.0L,
        -0.0L,
        kInfinity,
        -kInfinity,
        std::numeric_limits<Hard>::quiet_NaN(),
        1,
        -1,
        2,
        3,
        0.5L,
        one + ulp,
        one - ulp / 2,
        one + ulp / 2,               // half an ulp of 1: a tie
        one + 3 * ulp / 2,           // an odd tie
        2 - ulp,                     // all ones
        std::ldexp(one + ulp, -64),  // added to 1: just above a tie, known only from lost bits
        std::ldexp(one, 63),         // 2^63
        std::numeric_limits<Hard>::max(),
        -std::numeric_limits<Hard>::max(),
        std::numeric_limits<Hard>::min(),
        std::numeric_limits<Hard>::denorm_min(),
        std::numeric_limits<Hard>::min() - std::numeric_limits<Hard>::denorm_min(),
        std::ldexp(one, 16383),
        std::ldexp(one, -16382),
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::min(),
        std::numeric_limits<double>::denorm_min(),
        one + std::ldexp(one, -53),                         // a double tie, even
        one + std::ldexp(one, -52) + std::ldexp(one, -53),  // a double tie, odd
        one + std::ldexp(one, -53) + ulp,                   // just above a double tie
        std::ldexp(2 - std::ldexp(one, -53), 1023),         // rounds to the double overflow
        std::ldexp(2 - std::ldexp(one, -54), 1023),         // stays below it
        std::ldexp(one + std::ldexp(one, -2), -1074),       // a subnormal double, rounded
        std::ldexp(one, -1075),                             // half the smallest double: a tie to 0
        std::ldexp(3 * one, -1076),                         // above that tie
        2147483647.5L,
        -2147483648.75L,
        -2147483649.0L,
        2147483648.0L,
        6.283185307179586477L,
        1.2566370614359172954L,
        0.001L,
    };
    return values;
}

// Random extended values: full or short significands (short ones make exact ties common),
// exponents near 1, over the double range, or over the whole extended range.
class RandomValues {
public:
    // Draws a finite, nonzero, normal value of either sign. The lowest exponent drawn is -16350,
    // above the format's -16382, so subnormals have to come from EdgeValues and from the tests
    // that build them.
    Hard Next() {
        const int shape = static_cast<int>(engine_() % 8);
        // Of eight equally likely shapes, 0 to 2 have a shortened significand and an exponent near
        // 1, 3 and 4 a full one near 1, 5 and 6 spread over the double range, and 7 over nearly
        // the whole extended range.
        std::uint64_t significand = engine_() | (std::uint64_t(1) << 63);
        if (shape < 3) {
            // bits runs from 1 to 64, so the shift below is 0 to 63; a shift by 64 would be
            // undefined. With bits = 3 the top three bits stay and the other 61 become zero.
            const int bits = 1 + static_cast<int>(engine_() % 64);
            significand = (significand >> (64 - bits)) << (64 - bits);
        }
        int exponent = 0;
        if (shape < 5)
            exponent = static_cast<int>(engine_() % 140) - 70;
        else if (shape < 7)
            exponent = static_cast<int>(engine_() % 2100) - 1100;
        else
            exponent = static_cast<int>(engine_() % 32700) - 16350;
        // The significand is at least 2^63, so scaling by exponent - 63 puts the magnitude in
        // [2^exponent, 2^(exponent + 1)). The conversion to Hard is exact, because all 64 bits
        // fit.
        const Hard value = std::ldexp(static_cast<Hard>(significand), exponent - 63);
        return (engine_() & 1) != 0 ? -value : value;
    }

    // A pair whose exponents differ by up to 130, so that additions exercise every alignment.
    std::pair<Hard, Hard> NextPair() {
        const Hard a = Next();
        if (engine_() % 2 == 0)
            return {a, Next()};
        const int distance = static_cast<int>(engine_() % 131);
        Hard b = std::ldexp(std::fabs(Next()), -std::ilogb(Next()) + std::ilogb(a) - distance);
        const int kind = static_cast<int>(engine_() % 4);
        // The neighbor of |a| leaves a single ulp when the signs make the operation a subtraction,
        // so almost every leading bit cancels and the result must be shifted far up.
        if (kind == 0)
            b = std::nextafter(std::fabs(a), kInfinity);  // cancellation
        // At distance 64 the top bit of b is half an ulp of a power of two next to a, and its
        // lowest bit lies 63 places further down. An adder that drops that bit sees a tie and may
        // round the wrong way.
        if (kind == 1)  // a top bit where a tie may fall and a lowest one that is lost
            b = std::ldexp(1 + std::ldexp(Hard(1), -63), std::ilogb(a) - distance);
        return {a, (engine_() & 1) != 0 ? -b : b};
    }

    // Takes 64 random bits as a double, so zeros, subnormals and infinities are possible and
    // exponents are spread evenly. NaNs are drawn again; the loads of NaNs have their own checks.
    double NextDouble() {
        double value = 0;
        do {
            const std::uint64_t bits = engine_();
            std::memcpy(&value, &bits, sizeof value);
        } while (std::isnan(value));
        return value;
    }

private:
    // The fixed seed repeats the same sequence in every run, and each test makes its own
    // generator, so a failure can be reproduced by running that test alone.
    std::mt19937_64 engine_{20261223};
};

constexpr int kRandomCases = 400000;

// One operation in both arithmetics. Plain function pointers are enough because the lambdas in the
// table capture nothing.
struct BinaryOperation {
    const char* name;
    Hard (*hard)(Hard, Hard);
    SoftExtended (*soft)(SoftExtended, SoftExtended);
};

const BinaryOperation kOperations[] = {
    {"+", [](Hard a, Hard b) { return a + b; },
     [](SoftExtended a, SoftExtended b) { return a + b; }},
    {"-", [](Hard a, Hard b) { return a - b; },
     [](SoftExtended a, SoftExtended b) { return a - b; }},
    {"*", [](Hard a, Hard b) { return a * b; },
     [](SoftExtended a, SoftExtended b) { return a * b; }},
    {"/", [](Hard a, Hard b) { return a / b; },
     [](SoftExtended a, SoftExtended b) { return a / b; }},
};

void ExpectSameArithmetic(Hard a, Hard b) {
    for (const BinaryOperation& operation : kOperations)
        EXPECT_TRUE(Same(operation.hard(a, b), operation.soft(ToSoft(a), ToSoft(b))))
            << std::hexfloat << a << ' ' << operation.name << ' ' << b;
}

// Each pair holds the x87's answer and then the software's. The index in a failure message follows
// the order ==, !=, <, <=, >, >=. With a NaN operand only != is true, and zeros of opposite sign
// are equal, so comparing bits would be wrong here.
void ExpectSameComparisons(Hard a, Hard b) {
    const SoftExtended x = ToSoft(a);
    const SoftExtended y = ToSoft(b);
    const std::vector<std::pair<bool, bool>> results = {{a == b, x == y}, {a != b, x != y},
                                                        {a < b, x < y},   {a <= b, x <= y},
                                                        {a > b, x > y},   {a >= b, x >= y}};
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i].first, results[i].second)
            << "comparison " << i << ' ' << std::hexfloat << a << ' ' << b;
}

// Square roots of negative values need no special case: both sides give a NaN, which Same accepts.
// The conversion to double is where the 53-bit ties and the subnormal doubles among the edge
// values are put to use.
void ExpectSameUnary(Hard a) {
    const SoftExtended x = ToSoft(a);
    EXPECT_TRUE(Same(std::sqrt(a), Sqrt(x))) << std::hexfloat << "sqrt " << a;
    EXPECT_TRUE(Same(std::fabs(a), Fabs(x))) << std::hexfloat << "fabs " << a;
    EXPECT_TRUE(Same(-a, -x)) << std::hexfloat << "negation " << a;
    EXPECT_TRUE(SameDouble(static_cast<double>(a), static_cast<double>(x)))
        << std::hexfloat << "to double " << a;
    // Outside these open bounds the built-in cast to int is undefined, so there is nothing to
    // compare with. -2147483648.75 is inside, as it truncates to -2147483648. A NaN fails both
    // comparisons and is skipped too.
    if (a > -2147483649.0L && a < 2147483648.0L) {
        EXPECT_EQ(static_cast<int>(a), static_cast<int>(x)) << std::hexfloat << "to int " << a;
    }
}

TEST(SoftExtended, EdgeValuesGiveTheX87sBits) {
    const std::vector<Hard> values = EdgeValues();
    for (Hard a : values) {
        ExpectSameUnary(a);
        // Ordered pairs, each value with itself included, so that a - b and b - a, a / b and b / a
        // are all covered, along with cases such as infinity minus infinity and zero over zero.
        for (Hard b : values) {
            ExpectSameArithmetic(a, b);
            ExpectSameComparisons(a, b);
        }
    }
}

TEST(SoftExtended, RandomOperandsGiveTheX87sBits) {
    RandomValues random;
    for (int i = 0; i < kRandomCases; ++i) {
        const auto [a, b] = random.NextPair();
        ExpectSameArithmetic(a, b);
        ExpectSameComparisons(a, b);
        ExpectSameUnary(a);
        if (HasFailure())
            return;  // one case is enough to read
    }
}

// A double's 53-bit significand and its exponents fit in the extended format with room to spare,
// so a load never rounds. Even the smallest subnormal double, 2^-1074, becomes a normal extended
// value, which means its leading bit has to be moved to the top.
TEST(SoftExtended, LoadsFromDoubleAndIntAreExact) {
    RandomValues random;
    const double doubles[] = {0.0,
                              -0.0,
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::denorm_min(),
                              -std::numeric_limits<double>::min(),
                              std::numeric_limits<double>::max()};
    for (double value : doubles)
        EXPECT_TRUE(Same(static_cast<Hard>(value), SoftExtended(value))) << value;
    EXPECT_TRUE(SoftExtended(std::numeric_limits<double>::quiet_NaN()).IsNaN());
    for (int i = 0; i < kRandomCases; ++i) {
        const double value = random.NextDouble();
        ASSERT_TRUE(Same(static_cast<Hard>(value), SoftExtended(value))) << value;
    }
    // INT_MIN is the case to watch: its magnitude, 2147483648, is no int, so a conversion that
    // negates the int before widening it would overflow.
    for (int value : {0, 1, -1, 7, 364, -2048, INT_MAX, INT_MIN})
        EXPECT_TRUE(Same(static_cast<Hard>(value), SoftExtended(value))) << value;
}

TEST(SoftExtended, TruncationOutsideTheIntRangeIsTheIntegerIndefinite) {
    // The expected value is written out instead of being taken from a built-in cast, because that
    // cast is undefined for these inputs. INT_MIN is the bit pattern 80000000 that the x87 stores
    // for an invalid conversion.
    for (Hard value : {2147483648.0L, -2147483649.0L, 1e30L, -kInfinity, kInfinity,
                       std::numeric_limits<Hard>::quiet_NaN()})
        EXPECT_EQ(static_cast<int>(ToSoft(value)), INT_MIN) << value;
    // These two are in range after truncation. The first gives INT_MIN as an ordinary result, not
    // as the mark of an invalid conversion.
    EXPECT_EQ(static_cast<int>(ToSoft(-2147483648.75L)), INT_MIN);
    EXPECT_EQ(static_cast<int>(ToSoft(2147483647.75L)), INT_MAX);
}

// binary128 through GCC's own conversions, which round correctly.
TEST(SoftExtended, Binary128ConversionsRoundOnceAndExtendExactly) {
    RandomValues random;
    std::mt19937_64 engine(17);
    for (int i = 0; i < kRandomCases; ++i) {
        const Hard value = random.Next();
        // Widening is exact: binary128 keeps 112 fraction bits and the extended format 63 below
        // its integer bit, so the lowest 49 bits of the result are zero for the normal values
        // drawn here.
        const __float128 wide = value;
        Binary128Bits expected;
        std::memcpy(&expected.low, &wide, 8);
        std::memcpy(&expected.high, reinterpret_cast<const char*>(&wide) + 8, 8);
        const Binary128Bits actual = ToSoft(value).ToBinary128();
        ASSERT_EQ(expected.high, actual.high) << std::hexfloat << value;
        ASSERT_EQ(expected.low, actual.low) << std::hexfloat << value;

        // A binary128 value with 49 more bits, often exactly half way between two extended ones.
        Binary128Bits bits = expected;
        const std::uint64_t extra = engine() & ((std::uint64_t(1) << 49) - 1);
        // Replaces those 49 zero bits. Even rounds take random ones; odd rounds set only the
        // highest, exactly half an extended ulp, so the result must go to the neighbor with an
        // even significand.
        bits.low = (bits.low & ~((std::uint64_t(1) << 49) - 1)) |
                   (i % 2 == 0 ? extra : std::uint64_t(1) << 48);
        __float128 rounded = 0;
        std::memcpy(&rounded, &bits.low, 8);
        std::memcpy(reinterpret_cast<char*>(&rounded) + 8, &bits.high, 8);
        ASSERT_TRUE(Same(static_cast<Hard>(rounded), SoftExtended::FromBinary128(bits)))
            << std::hexfloat << value;
    }
}

// The reverse of ToSoft for the x87 side, with the same byte layout. It gives exact control of the
// bits, such as a zero exponent field with the integer bit clear, which is a subnormal.
Hard FromX87Bits(std::uint16_t signExponent, std::uint64_t significand) {
    Hard value = 0;
    std::memcpy(&value, &significand, 8);
    std::memcpy(reinterpret_cast<char*>(&value) + 8, &signExponent, 2);
    return value;
}

// Both formats' smallest normal value is 2^-16382, so an extended subnormal is a binary128
// subnormal, whose fraction is the extended significand 49 places up.
TEST(SoftExtended, SubnormalsExtendExactlyToBinary128) {
    std::vector<Hard> values = EdgeValues();
    for (std::uint64_t significand :
         {std::uint64_t(0x64cc16730f7e5627), std::uint64_t(1), std::uint64_t(0x7FFFFFFFFFFFFFFF),
          std::uint64_t(0x0000000100000003), std::uint64_t(0x4000000000000000)}) {
        // Each significand is used with both signs: 0x8000 sets just the sign bit and leaves the
        // exponent field at zero. The list includes the smallest subnormal, 1, and the largest,
        // with all bits below the integer bit set.
        values.push_back(FromX87Bits(0x0000, significand));
        values.push_back(FromX87Bits(0x8000, significand));
    }
    for (Hard value : values) {
        const __float128 wide = value;
        Binary128Bits expected;
        std::memcpy(&expected.low, &wide, 8);
        std::memcpy(&expected.high, reinterpret_cast<const char*>(&wide) + 8, 8);
        const Binary128Bits actual = ToSoft(value).ToBinary128();
        EXPECT_EQ(expected.high, actual.high) << std::hexfloat << value;
        EXPECT_EQ(expected.low, actual.low) << std::hexfloat << value;
        // Widening loses nothing, so narrowing again must give back the starting value, subnormals
        // included.
        EXPECT_TRUE(Same(value, SoftExtended::FromBinary128(actual))) << std::hexfloat << value;
    }
    const Binary128Bits known = SoftExtended::FromBits(0x0000, 0x64cc16730f7e5627).ToBinary128();
    // Worked by hand, so that it does not rest on the compiler's conversion: moved 49 places up,
    // the significand leaves its upper 49 bits in the high word, 64cc16730f7e5627 >> 15 =
    // c9982ce61efc. The remaining 15 bits, 5627, start the low word as 5627 << 1 = ac4e.
    EXPECT_EQ(known.high, 0x0000c9982ce61efcu);
    EXPECT_EQ(known.low >> 48, 0xac4eu);
}

// The x87's load of a signalling NaN raises invalid and gives it quiet, its payload kept.
TEST(SoftExtended, ALoadedSignallingNaNIsQuietAsTheX87sLoadMakesIt) {
    for (std::uint64_t bits : {std::uint64_t(0x7FF0000000000001), std::uint64_t(0xFFF4000000000000),
                               std::uint64_t(0x7FF7FFFFFFFFFFFF), std::uint64_t(0x7FF8000000000123),
                               std::uint64_t(0xFFF8000000000000)}) {
        double nan = 0;
        std::memcpy(&nan, &bits, sizeof nan);
        // Without volatile the compiler could convert the constant itself and the x87 would not
        // take part. For the first pattern the load sets the quiet bit and moves the payload 11
        // places up, giving 7FFF:C000000000000800.
        volatile double loaded = nan;  // loaded at run time, by the x87 itself
        const SoftExtended expected = ToSoft(static_cast<Hard>(loaded));
        const SoftExtended actual(nan);
        // Compares the text of the bits because Same would accept any NaN, and here the sign, the
        // quiet bit and the payload are what matters.
        EXPECT_EQ(Describe(expected), Describe(actual)) << std::hex << bits;
    }
}

TEST(SoftExtended, ConstantsAreTheDecimalLiteralsRoundedToX87) {
    // The L suffix matters: without it the literal would be rounded to double first and lose the
    // low bits of the 64-bit significand.
    EXPECT_TRUE(Same(6.283185307179586477L, ToSoft(kFullTurn)));
    EXPECT_TRUE(Same(1.2566370614359172954L, ToSoft(kFifthTurn)));
}

// The geometry's chains, written once for both types, as in intersect.cpp, family_triangle.cpp,
// layout.cpp and the frame loop; every stored double must agree.
template <class E>
std::vector<double> IntersectionChain(double C, double B, double A) {
    // Every result passes through store, which rounds it to double once, while the steps inside an
    // expression stay in E. The first operand is wrapped in E for that reason: a bare C * C would
    // be a double product for both types and would not exercise the software format.
    const auto store = [](E value) { return static_cast<double>(value); };
    // Putting y = (A - C*x) / B into x^2 + y^2 = 1 gives q2*x^2 + q1*x + q0 = 0. For x + y = 1
    // these are 2, -2 and 0, so D = 4, the root is 2, and x1 = 0, x2 = 1.
    const double q2 = store(E(C) * C / B / B + 1);
    const double q1 = store(E(-2) * A * C / B / B);
    const double q0 = store(E(A) * A / B / B - 1);
    const double D = store(E(q1) * q1 - E(4) * q2 * q0);
    // The absolute value gives a real root even where D is negative, so lines that miss the circle
    // still yield numbers to compare.
    const E root = Sqrt(E(std::fabs(D)));
    const double x1 = store((-E(q1) - root) / 2 / q2);
    const double x2 = store((root - q1) / 2 / q2);
    // All formulas are evaluated for every input, with no branch on B or C. A division by zero
    // gives an infinity or a NaN in both types, which SameDouble can compare.
    return {q2,
            q1,
            q0,
            D,
            x1,
            x2,
            store((A - E(C) * x1) / B),
            store((A - E(C) * x2) / B),
            store(Sqrt(Fabs(E(A) * A / B / B - 1))),
            store(E(A) / C),
            store(Sqrt(Fabs(1 - E(x1) * x1)))};
}

template <class E>
std::vector<double> TriangleChain(double h, double ax, double ay) {
    const auto store = [](E value) { return static_cast<double>(value); };
    // The points are (ax, ay) and (h, 0): (mx, my) is their midpoint and (dx, dy) the vector from
    // the first to the second. For h = 0.5 and the point (0, 1) these are (0.25, 0.5) and (0.5,
    // -1).
    const double mx = store((E(h) + ax) / 2);
    const double my = store((E(0.0) + ay) / 2);
    const double dx = store(E(h) - ax);
    const double dy = store(E(0.0) - ay);
    std::vector<double> values = {mx,
                                  my,
                                  dx,
                                  dy,
                                  store(E(dx) * mx + E(dy) * my),
                                  store(E(-dy) * mx + E(dx) * my),
                                  store(Fabs(E(ax) - dy))};
    // values[4] and values[5] are the right-hand sides of the two lines, so their places in the
    // list above must not move. The side has the normal (dx, dy), the altitude (-dy, dx), and both
    // pass through the midpoint. In the example they are -0.375 and 0.5.
    const std::vector<double> side = IntersectionChain<E>(dx, dy, values[4]);
    const std::vector<double> altitude = IntersectionChain<E>(-dy, dx, values[5]);
    // The order gives meaning to the index in a failure message: 0 to 6 are the values above, 7 to
    // 17 the side's, 18 to 28 the altitude's.
    values.insert(values.end(), side.begin(), side.end());
    values.insert(values.end(), altitude.begin(), altitude.end());
    return values;
}

template <class E>
std::vector<double> LayoutChain(double h, int c, int a, double x) {
    const double k = static_cast<double>(Sqrt(E(1) - E(h) * h));
    // The product stays in E and is not stored as a double, so each edge below is rounded just
    // once, after the sum. For h = 0.5, c = 364 and a = 182 the edges are about 206.4 and 521.6.
    const E ka = E(k) * a;
    const E radius = c;
    return {k, static_cast<double>(c - ka), static_cast<double>(ka + c),
            static_cast<double>(static_cast<int>(radius * x))};
}

void ExpectSameValues(const std::vector<double>& hard, const std::vector<double>& soft,
                      const std::string& where) {
    // Stops before the loop can index past the shorter vector. A failed ASSERT leaves only this
    // helper, so the calling loop looks at HasFailure itself.
    ASSERT_EQ(hard.size(), soft.size());
    for (std::size_t i = 0; i < hard.size(); ++i)
        EXPECT_TRUE(SameDouble(hard[i], soft[i])) << where << ", value " << i;
}

TEST(SoftExtended, TheGeometrysChainsGiveTheX87sDoubles) {
    std::mt19937_64 engine(5);
    // Staying inside (-1, 1) keeps 1 - h * h positive, so LayoutChain takes the root of a positive
    // number.
    std::uniform_real_distribution<double> offset(-0.999, 0.999);
    std::uniform_real_distribution<double> turn(-7, 7);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < 20000 && !HasFailure(); ++i) {
        const double h = offset(engine);
        const double t = turn(engine);
        // The cosine and sine are computed once and handed to both chains as the same doubles, so
        // a difference can come only from the arithmetic under test.
        const double ax = static_cast<double>(std::cos(static_cast<Hard>(t)));
        const double ay = static_cast<double>(std::sin(static_cast<Hard>(t)));
        const std::string where = "h " + std::to_string(h) + " t " + std::to_string(t);
        ExpectSameValues(TriangleChain<Hard>(h, ax, ay), TriangleChain<SoftExtended>(h, ax, ay),
                         where);
        // c is at most 2999 and x at most 1 in magnitude, so the truncation to int at the end of
        // LayoutChain is always in range.
        const int c = static_cast<int>(engine() % 3000);
        const double x = unit(engine);
        ExpectSameValues(LayoutChain<Hard>(h, c, c / 2, x),
                         LayoutChain<SoftExtended>(h, c, c / 2, x), where);
    }
}

TEST(SoftExtended, TheFrameSequenceAndItsEndAgree) {
    Hard hardT = 0;
    SoftExtended softT = 0.0;
    const SoftExtended softFullTurn = ToSoft(6.283185307179586477L);
    const SoftExtended softFifth = ToSoft(1.2566370614359172954L);
    int frames = 0;
    while (true) {
        const bool hardGoesOn = hardT <= 6.283185307179586477L;
        // Checked before the break, so both loops must end at the same frame; one going on longer
        // fails here.
        ASSERT_EQ(hardGoesOn, softT <= softFullTurn) << frames;
        if (!hardGoesOn)
            break;
        // The sum is formed in the extended format and then rounded to double, and the next frame
        // starts from that double. Leaving out the cast would let extra bits build up and change
        // the sequence.
        hardT = static_cast<double>(hardT + 0.001);
        softT = static_cast<double>(softT + 0.001);
        ASSERT_TRUE(Same(hardT, softT)) << "frame " << frames;
        ++frames;
    }
    // The test comes before the step: after 6283 steps t is about 6.283, still below 6.283185, so
    // one more step is taken and t ends near 6.284.
    EXPECT_EQ(frames, 6284);
    const double t = static_cast<double>(hardT);
    // t is now just past the full turn. Moving it a fifth of a turn either way checks a sum and a
    // difference with a constant that uses all 64 bits, each rounded once to double.
    EXPECT_TRUE(SameDouble(static_cast<double>(t + 1.2566370614359172954L),
                           static_cast<double>(SoftExtended(t) + softFifth)));
    EXPECT_TRUE(SameDouble(static_cast<double>(t - 1.2566370614359172954L),
                           static_cast<double>(SoftExtended(t) - softFifth)));
}

}  // namespace
}  // namespace tamrin
