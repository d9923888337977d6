#include "wide_division.h"

namespace tamrin {

namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t kDigitBase = std::uint64_t(1) << 32;
constexpr std::uint64_t kDigitMask = kDigitBase - 1;

// One 32-bit quotient digit of (top * 2^32 + next) / divisor, top < divisor, divisor normalised;
// top * 2^32 + next - digit * divisor is left in rest. The digit estimated from the divisor's
// top half is at most two too large; each correction step takes one off.
std::uint64_t QuotientDigit(std::uint64_t top, std::uint64_t next, std::uint64_t divisor,
                            std::uint64_t& rest) {
    const std::uint64_t divisorHigh = divisor >> 32;
    const std::uint64_t divisorLow = divisor & kDigitMask;
    std::uint64_t digit = top / divisorHigh;
    std::uint64_t digitRest = top - digit * divisorHigh;
    while (digit >= kDigitBase || digit * divisorLow > (digitRest << 32) + next) {
        --digit;
        digitRest += divisorHigh;
        if (digitRest >= kDigitBase)
            break;
    }
    // Exact modulo 2^64, and the true rest is below the divisor.
    rest = (top << 32) + next - digit * divisor;
    return digit;
}

}  // namespace

WideQuotient DivideWide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
    if ((divisor >> 63) == 0) {
        const Wide dividend = (Wide(high) << 64) | low;
        return {static_cast<std::uint64_t>(dividend / divisor),
                static_cast<std::uint64_t>(dividend % divisor)};
    }
    std::uint64_t rest = 0;
    const std::uint64_t upper = QuotientDigit(high, low >> 32, divisor, rest);
    const std::uint64_t lower = QuotientDigit(rest, low & kDigitMask, divisor, rest);
    return {(upper << 32) | lower, rest};
}

}  // namespace tamrin
