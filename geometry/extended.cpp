#include "extended.h"

#if TAMRIN_BINARY128_SINE
#include "binary128_sine.h"
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace tamrin {

#if TAMRIN_HARDWARE_EXTENDED

// The desktop's numbers are glibc's cosl and sinl. Where the C library's own miss them,
// binary128's rounded once stand in: equal to glibc's once stored as double, as the run stores
// them, though not always as extended (binary128_sine.h).
Extended Cos(Extended value) {
#if TAMRIN_BINARY128_SINE
    return Binary128Cos(value);
#else
    return std::cos(value);
#endif
}

Extended Sin(Extended value) {
#if TAMRIN_BINARY128_SINE
    return Binary128Sin(value);
#else
    return std::sin(value);
#endif
}

Extended FromLongDouble(long double value) {
    return value;
}

Extended ExtendedFromDecimal(std::string_view, long double nearest) {
    return nearest;
}

#else

static_assert(LDBL_MANT_DIG == 113, "the software path reads long double as binary128");

namespace {

long double ToLongDouble(Extended value) {
    const Binary128Bits bits = value.ToBinary128();
    // Little-endian, as WebAssembly is: the low half first.
    const std::uint64_t halves[2] = {bits.low, bits.high};
    long double result = 0;
    std::memcpy(&result, halves, sizeof result);
    return result;
}

// A decimal magnitude as 0.digits * 10^exponent, the digits without leading or trailing zeros.
struct DecimalDigits {
    std::string digits;
    long exponent = 0;
};

// Reads digits, an optional point and an optional exponent, from the first digit or point on;
// the text's and printf's "%e" forms alike.
DecimalDigits ReadDecimalDigits(std::string_view text) {
    std::size_t pos = text.find_first_of("0123456789.");
    DecimalDigits result;
    long pointShift = 0;
    bool afterPoint = false;
    for (; pos < text.size(); ++pos) {
        const char ch = text[pos];
        if (ch == '.') {
            afterPoint = true;
        } else if (ch >= '0' && ch <= '9') {
            if (result.digits.empty() && ch == '0') {
                pointShift -= afterPoint ? 1 : 0;
                continue;
            }
            result.digits += ch;
            pointShift += afterPoint ? 0 : 1;
        } else {
            break;
        }
    }
    // strtol saturates at the long's ends; so does the sum, where the value is settled anyway.
    const long written = pos < text.size() ? std::strtol(text.data() + pos + 1, nullptr, 10) : 0;
    if (__builtin_add_overflow(pointShift, written, &result.exponent))
        result.exponent = written > 0 ? LONG_MAX : LONG_MIN;
    result.digits.erase(result.digits.find_last_not_of('0') + 1);
    return result;
}

// -1, 0 or 1 as a is below, equal to or above b; both nonzero.
int CompareDecimals(const DecimalDigits& a, const DecimalDigits& b) {
    if (a.exponent != b.exponent)
        return a.exponent < b.exponent ? -1 : 1;
    const int order = a.digits.compare(b.digits);
    return (order > 0) - (order < 0);
}

// The next extended value away from zero; a carry out of the significand raises the exponent.
SoftExtended NextAwayFromZero(SoftExtended value) {
    std::uint16_t signExponent = value.SignExponent();
    std::uint64_t significand = value.Significand() + 1;
    const std::uint64_t integerBit = std::uint64_t(1) << 63;
    if (significand == 0) {
        significand = integerBit;
        ++signExponent;
    } else if ((signExponent & 0x7FFF) == 0 && significand == integerBit) {
        ++signExponent;  // the largest subnormal's successor is the smallest normal value
    }
    return SoftExtended::FromBits(signExponent, significand);
}

__extension__ typedef unsigned __int128 Wide;

// significand * 2^exponent with every digit, worked out in base 10^9 (printf would do, were this
// C library's printf not limited to a double's digits for long double).
DecimalDigits ExactDecimal(Wide significand, int exponent) {
    constexpr std::uint32_t kBase = 1000000000;
    std::vector<std::uint32_t> limbs;  // least significant first
    for (; significand != 0; significand /= kBase)
        limbs.push_back(static_cast<std::uint32_t>(significand % kBase));
    const auto multiply = [&limbs](std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs) {
            const std::uint64_t product = std::uint64_t(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(product % kBase);
            carry = product / kBase;
        }
        for (; carry != 0; carry /= kBase)
            limbs.push_back(static_cast<std::uint32_t>(carry % kBase));
    };
    for (int left = exponent; left > 0; left -= std::min(left, 29))
        multiply(std::uint32_t(1) << std::min(left, 29));
    // Multiplying by 5^k and moving the point k places divides by 2^k.
    for (int left = -exponent; left > 0; left -= std::min(left, 12)) {
        std::uint32_t power = 1;
        for (int i = 0; i < std::min(left, 12); ++i)
            power *= 5;
        multiply(power);
    }
    std::string digits = std::to_string(limbs.back());
    for (std::size_t i = limbs.size() - 1; i-- > 0;) {
        const std::string limb = std::to_string(limbs[i]);
        digits += std::string(9 - limb.size(), '0') + limb;
    }
    const long pointShift = static_cast<long>(digits.size()) + std::min(exponent, 0);
    digits.erase(digits.find_last_not_of('0') + 1);
    return {digits, pointShift};
}

}  // namespace

Extended ExtendedFromDecimal(std::string_view text, long double nearest) {
    std::uint64_t halves[2] = {};
    std::memcpy(halves, &nearest, sizeof halves);
    constexpr std::uint64_t kBelowExtended = (std::uint64_t(1) << 49) - 1;
    constexpr std::uint64_t kHalfWay = std::uint64_t(1) << 48;
    if ((halves[0] & kBelowExtended) != kHalfWay || std::isinf(nearest))
        return FromLongDouble(nearest);
    // nearest is half way, and the text lies within half a binary128 step of it: only the text's
    // digits tell on which side.
    const SoftExtended below =
        SoftExtended::FromBinary128({halves[1], halves[0] & ~kBelowExtended});
    const int biased = static_cast<int>((halves[1] >> 48) & 0x7FFF);
    const Wide fraction = (Wide(halves[1] & ((std::uint64_t(1) << 48) - 1)) << 64) | halves[0];
    const DecimalDigits exact =
        biased == 0 ? ExactDecimal(fraction, 1 - 16383 - 112)
                    : ExactDecimal(fraction | (Wide(1) << 112), biased - 16383 - 112);
    const int side = CompareDecimals(ReadDecimalDigits(text), exact);
    if (side == 0)
        return FromLongDouble(nearest);  // a true tie: to even
    return side > 0 ? NextAwayFromZero(below) : below;
}

Extended FromLongDouble(long double value) {
    std::uint64_t halves[2] = {};
    std::memcpy(halves, &value, sizeof halves);
    return SoftExtended::FromBinary128({halves[1], halves[0]});
}

// binary128 carries 49 bits more than the x87 result; rounded once to 64 bits, it gives glibc's
// extended result wherever that is within half an ulp of the exact value. About 3 % of glibc's
// are not, and are one ulp off this; stored as double, as the run stores them, the two agreed
// for every parameter a run takes (bench/README.md).
Extended Cos(Extended value) {
    return FromLongDouble(std::cos(ToLongDouble(value)));
}

Extended Sin(Extended value) {
    return FromLongDouble(std::sin(ToLongDouble(value)));
}

#endif

}  // namespace tamrin
