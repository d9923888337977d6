// The 128-bit helpers of the software extended format against unsigned __int128's own
// operators, on edge values and on many random ones.

#include "wide_division.h"
#include "wide_product.h"
#include "wide_shift.h"
#include "wide_square_root.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace tamrin {
namespace {

// ISO C++ has no 128-bit integer; __extension__ keeps a pedantic build from complaining about this
// one.
__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kTopBit = std::uint64_t(1) << 63;
constexpr int kRandomCases = 200000;

std::uint64_t High(Wide value) {
    return static_cast<std::uint64_t>(value >> 64);
}

std::uint64_t Low(Wide value) {
    return static_cast<std::uint64_t>(value);
}

// The cast comes before the shift, because shifting a 64-bit word by 64 is undefined.
Wide Join(std::uint64_t high, std::uint64_t low) {
    return (Wide(high) << 64) | low;
}

// Numbers where carries, borrows and the quotient digits' corrections are decided.
std::vector<std::uint64_t> EdgeWords() {
    // The tests take these words in pairs, 18 * 18 = 324 of them. Zero is among them, so a test
    // that divides by an edge word must skip it.
    return {0,
            1,
            2,
            3,
            0xFFFFFFFF,
            0x100000000,
            0x1FFFFFFFF,
            kTopBit - 1,
            kTopBit,
            kTopBit + 1,
            kMax - 1,
            kMax,
            0x8000000080000000,
            0xFFFFFFFF00000000,
            0x80000000FFFFFFFF,
            0xC90FDAA22168C235,
            0xAAAAAAAAAAAAAAAA,
            0x5555555555555555};
}

::testing::AssertionResult DividesAsWide(std::uint64_t high, std::uint64_t low,
                                         std::uint64_t divisor) {
    // Needs high < divisor, and with that a divisor above zero: the dividend is then below divisor
    // * 2^64 and its quotient fits 64 bits. The comparison is made at 128 bits, so a quotient that
    // did not fit would count as a mismatch instead of being cut to a matching low half.
    const Wide dividend = Join(high, low);
    const WideQuotient result = DivideWide(high, low, divisor);
    if (result.quotient == dividend / divisor && result.remainder == dividend % divisor)
        return ::testing::AssertionSuccess();
    // Streams have no output for 128-bit integers, so the wanted values are printed through Low,
    // which loses nothing while high < divisor.
    return ::testing::AssertionFailure()
           << std::hex << high << ":" << low << " / " << divisor << " gave " << result.quotient
           << " rest " << result.remainder << ", wanted " << Low(dividend / divisor) << " rest "
           << Low(dividend % divisor);
}

TEST(WideDivision, MatchesWideQuotientAndRemainderOnEdgesAndRandomOperands) {
    const std::vector<std::uint64_t> edges = EdgeWords();
    for (const std::uint64_t divisor : edges) {
        if (divisor == 0)
            continue;
        for (const std::uint64_t high : edges)
            for (const std::uint64_t low : edges)
                if (high < divisor) {
                    // The second call mirrors high within 0 .. divisor - 1: for divisor 3, highs
                    // 0, 1 and 2 become 2, 1 and 0. As zero is an edge word, each divisor also
                    // meets divisor - 1, the largest high it allows.
                    ASSERT_TRUE(DividesAsWide(high, low, divisor));
                    ASSERT_TRUE(DividesAsWide(divisor - 1 - high % divisor, low, divisor));
                }
    }
    // The seed is fixed, so a failing case comes back when the same build runs again.
    std::mt19937_64 random(7);
    for (int i = 0; i < kRandomCases; ++i) {
        // Normalised divisors take the digit path, the others the general one; a divisor whose
        // top half is all ones or whose low half is zero makes the estimate's corrections.
        std::uint64_t divisor = random() >> (i % 4 == 0 ? random() % 64 : 0);
        if (i % 7 == 0)
            divisor |= 0xFFFFFFFF00000000;
        // Runs after the line that sets the top half, so when i is a multiple of 77 the divisor is
        // exactly 0xFFFFFFFF00000000.
        if (i % 11 == 0)
            divisor &= 0xFFFFFFFF00000000;
        // The shift and the mask can leave nothing: at i = 44 a shift by 32 or more keeps low bits
        // alone, and the mask then clears them.
        divisor = divisor == 0 ? 1 : divisor;
        // Both branches keep high below the divisor, as DividesAsWide needs; every third case
        // takes the largest such high.
        const std::uint64_t high = i % 3 == 0 ? divisor - 1 : random() % divisor;
        ASSERT_TRUE(DividesAsWide(high, random(), divisor));
    }
}

::testing::AssertionResult IsFloorRoot(std::uint64_t high, std::uint64_t low) {
    // The root is checked by its definition, root^2 <= value < (root + 1)^2, so no second square
    // root is needed. For value 8, root 2 passes with 4 <= 8 < 9, while 3 fails the first half and
    // 1 the second.
    const Wide value = Join(high, low);
    const std::uint64_t root = FloorSquareRoot(high, low);
    // Widened before multiplying, else the square would wrap at 64 bits. Even kMax squared stays
    // below 2^128.
    const bool notAbove = Wide(root) * root <= value;
    // (root + 1)^2 = 2^128 lies above every 128-bit value.
    const bool nextAbove = root == kMax || Wide(root + 1) * (root + 1) > value;
    if (notAbove && nextAbove)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << std::hex << "floor root of " << high << ":" << low << " gave " << root;
}

TEST(WideSquareRoot, IsTheFloorRootOnSquaresTheirNeighboursAndRandomValues) {
    for (const std::uint64_t high : EdgeWords())
        for (const std::uint64_t low : EdgeWords())
            ASSERT_TRUE(IsFloorRoot(high, low));
    std::mt19937_64 random(11);
    std::vector<std::uint64_t> roots = EdgeWords();
    // The random shift spreads the roots over all bit lengths; unshifted, half of them would have
    // the top bit set.
    for (int i = 0; i < kRandomCases; ++i)
        roots.push_back(random() >> (random() % 64));
    for (const std::uint64_t root : roots) {
        // Squares and the values just below and above them, where floor changes.
        const Wide square = Wide(root) * root;
        // The last value is (root + 1)^2 - 1, the largest with this root: for root 3 the values 9,
        // 8, 10 and 15 have the floor roots 3, 2, 3 and 3. For root 0, square - 1 wraps to 2^128 -
        // 1, which is still a valid input, with the root kMax.
        for (const Wide value : {square, square - 1, square + 1, square + 2 * Wide(root)})
            ASSERT_TRUE(IsFloorRoot(High(value), Low(value)));
    }
    for (int i = 0; i < kRandomCases; ++i)
        ASSERT_TRUE(IsFloorRoot(random() >> (random() % 64), random()));
}

TEST(WideProduct, MatchesTheWideProduct) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> operands;
    for (const std::uint64_t a : EdgeWords())
        for (const std::uint64_t b : EdgeWords())
            operands.emplace_back(a, b);
    std::mt19937_64 random(13);
    for (int i = 0; i < kRandomCases; ++i)
        operands.emplace_back(random(), random() >> (random() % 64));
    for (const auto& [a, b] : operands) {
        // Joining the halves lets one comparison catch a carry lost between them: kMax * kMax must
        // give high kMax - 1 and low 1.
        const WideProduct product = MultiplyWide(a, b);
        ASSERT_EQ(Join(product.high, product.low), Wide(a) * b) << std::hex << a << " * " << b;
    }
}

TEST(WideShift, MatchesWideShiftsForEveryCount) {
    std::mt19937_64 random(17);
    // All bits, the top bit alone and each half alone show whether bits cross the middle and fall
    // off the ends as they should.
    std::vector<Wide> values = {0, 1, ~Wide(0), Wide(1) << 127, Join(kMax, 0), Join(0, kMax)};
    for (int i = 0; i < 1000; ++i)
        values.push_back(Join(random(), random()));
    // Counts stop at 127 because the built-in shift used for comparison is undefined from 128 on.
    // The run includes 0 and 64, where shifts pieced together from 64-bit halves meet their
    // special cases.
    for (const Wide value : values)
        for (int count = 0; count < 128; ++count) {
            ASSERT_TRUE(ShiftLeftWide(value, count) == value << count) << count;
            ASSERT_TRUE(ShiftRightWide(value, count) == value >> count) << count;
        }
}

}  // namespace
}  // namespace tamrin
