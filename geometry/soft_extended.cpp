#include "soft_extended.h"

#include "wide_division.h"
#include "wide_product.h"
#include "wide_shift.h"
#include "wide_square_root.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace tamrin {

namespace {

using Wide = WideBits;

constexpr int kBias = 16383;
constexpr int kMaxBiased = 0x7FFF;
// The exponent of the lowest significand bit of a subnormal (biased exponent 0).
constexpr int kSubnormalLsbExponent = 1 - kBias - 63;
constexpr std::uint64_t kIntegerBit = std::uint64_t(1) << 63;
// The x87's default NaN ("real indefinite"): negative, quiet, no payload.
constexpr SoftExtended kDefaultNaN = SoftExtended::FromBits(0xFFFF, 0xC000000000000000);

enum class Kind { Zero, Finite, Infinity, NaN };

// value = (-1)^negative * significand * 2^exponent; finite nonzero values are normalised,
// the integer bit set, subnormals included.
struct Unpacked {
    Kind kind = Kind::Zero;
    bool negative = false;
    int exponent = 0;
    std::uint64_t significand = 0;
};

Unpacked Unpack(SoftExtended value) {
    Unpacked result;
    result.negative = (value.SignExponent() & 0x8000) != 0;
    const int biased = value.SignExponent() & kMaxBiased;
    const std::uint64_t significand = value.Significand();
    if (biased == kMaxBiased) {
        result.kind = (significand << 1) == 0 ? Kind::Infinity : Kind::NaN;
        return result;
    }
    if (significand == 0)
        return result;
    const int leadingZeros = std::countl_zero(significand);
    result.kind = Kind::Finite;
    result.significand = significand << leadingZeros;
    result.exponent = (biased == 0 ? kSubnormalLsbExponent : biased - kBias - 63) - leadingZeros;
    return result;
}

std::uint16_t SignField(bool negative) {
    return negative ? 0x8000 : 0;
}

SoftExtended Zero(bool negative) {
    return SoftExtended::FromBits(SignField(negative), 0);
}

SoftExtended Infinity(bool negative) {
    return SoftExtended::FromBits(SignField(negative) | kMaxBiased, kIntegerBit);
}

int BitWidth(Wide value) {
    const auto high = static_cast<std::uint64_t>(value >> 64);
    return high != 0 ? 128 - std::countl_zero(high)
                     : 64 - std::countl_zero(static_cast<std::uint64_t>(value));
}

// value >> shift, rounded to nearest even; sticky says that nonzero bits lie below value. Up
// when the first dropped bit is set and anything below it, sticky or an odd result says so.
Wide ShiftRightRounded(Wide value, int shift, bool sticky) {
    if (shift <= 0)
        return ShiftLeftWide(value, -shift);
    if (shift > 128)
        return 0;
    const auto high = static_cast<std::uint64_t>(value >> 64);
    const auto low = static_cast<std::uint64_t>(value);
    const Wide kept = shift == 128 ? 0 : ShiftRightWide(value, shift);
    bool half = false;
    bool below = sticky;
    if (shift <= 64) {
        half = ((low >> (shift - 1)) & 1) != 0;
        below = below || (shift > 1 && (low << (65 - shift)) != 0);
    } else {
        half = ((high >> (shift - 65)) & 1) != 0;
        below = below || low != 0 || (shift > 65 && (high << (129 - shift)) != 0);
    }
    const bool up = half && (below || (static_cast<std::uint64_t>(kept) & 1) != 0);
    return kept + (up ? 1 : 0);
}

// The one rounding of every operation: (-1)^negative * (significand + sticky) * 2^exponent,
// significand nonzero, to 64 bits; an infinity past the largest finite value, a subnormal below
// the smallest normal one.
SoftExtended Round(bool negative, int exponent, Wide significand, bool sticky) {
    int lsbExponent = exponent + BitWidth(significand) - 64;
    if (lsbExponent < kSubnormalLsbExponent)
        lsbExponent = kSubnormalLsbExponent;
    Wide rounded = ShiftRightRounded(significand, lsbExponent - exponent, sticky);
    if (rounded >> 64 != 0) {  // the rounding carried into a 65th bit
        rounded >>= 1;
        ++lsbExponent;
    }
    const auto bits = static_cast<std::uint64_t>(rounded);
    if (bits == 0)
        return Zero(negative);
    const int biased = (bits & kIntegerBit) != 0 ? lsbExponent - kSubnormalLsbExponent + 1 : 0;
    if (biased >= kMaxBiased)
        return Infinity(negative);
    return SoftExtended::FromBits(SignField(negative) | static_cast<std::uint16_t>(biased), bits);
}

// The NaN an operation on a NaN gives: the operand itself, made quiet.
SoftExtended QuietNaN(SoftExtended a, SoftExtended b) {
    const SoftExtended nan = a.IsNaN() ? a : b;
    return SoftExtended::FromBits(nan.SignExponent(), nan.Significand() | (kIntegerBit >> 1));
}

// -1, 0 or 1 as |a| is below, equal to or above |b|; both finite.
int CompareMagnitude(const Unpacked& a, const Unpacked& b) {
    if (a.kind == Kind::Zero || b.kind == Kind::Zero)
        return (a.kind != Kind::Zero) - (b.kind != Kind::Zero);
    if (a.exponent != b.exponent)
        return a.exponent < b.exponent ? -1 : 1;
    return (a.significand > b.significand) - (a.significand < b.significand);
}

// Both finite and nonzero, |a| >= |b|. The smaller operand is aligned below 63 spare bits; the
// bits it loses are kept as a sticky 1 in its lowest bit, which is far below the rounding point.
SoftExtended AddMagnitudes(const Unpacked& a, const Unpacked& b, bool subtract) {
    const Wide aligned = Wide(a.significand) << 63;
    const int distance = a.exponent - b.exponent;
    Wide smaller = 1;
    if (distance < 127) {
        const Wide full = Wide(b.significand) << 63;
        smaller = ShiftRightWide(full, distance);
        if (ShiftLeftWide(smaller, distance) != full)
            smaller |= 1;
    }
    const Wide sum = subtract ? aligned - smaller : aligned + smaller;
    if (sum == 0)
        return Zero(false);  // x - x is +0 when rounding to nearest
    return Round(a.negative, a.exponent - 63, sum, false);
}

// count more quotient bits after remainder / divisor, one restoring step each: cheaper than a
// division for two bits. remainder < divisor, and it stays so.
unsigned NextQuotientBits(std::uint64_t& remainder, std::uint64_t divisor, int count) {
    unsigned bits = 0;
    for (int i = 0; i < count; ++i) {
        const bool carry = (remainder >> 63) != 0;
        remainder <<= 1;
        const bool one = carry || remainder >= divisor;
        if (one)
            remainder -= divisor;  // modulo 2^64 when the carry left the register
        bits = (bits << 1) | (one ? 1 : 0);
    }
    return bits;
}

SoftExtended Add(SoftExtended x, SoftExtended y) {
    const Unpacked a = Unpack(x);
    const Unpacked b = Unpack(y);
    if (a.kind == Kind::NaN || b.kind == Kind::NaN)
        return QuietNaN(x, y);
    const bool subtract = a.negative != b.negative;
    if (a.kind == Kind::Infinity || b.kind == Kind::Infinity) {
        if (a.kind == Kind::Infinity && b.kind == Kind::Infinity && subtract)
            return kDefaultNaN;
        return a.kind == Kind::Infinity ? x : y;
    }
    if (a.kind == Kind::Zero && b.kind == Kind::Zero)
        return Zero(a.negative && b.negative);
    if (a.kind == Kind::Zero)
        return y;
    if (b.kind == Kind::Zero)
        return x;
    return CompareMagnitude(a, b) >= 0 ? AddMagnitudes(a, b, subtract)
                                       : AddMagnitudes(b, a, subtract);
}

bool IsNormalDouble(int topExponent) {
    return topExponent >= -1022 && topExponent <= 1023;
}

// The double's exponent and fraction fields of a normalised significand whose top bit has
// topExponent, a double's normal one, rounded to 53 bits: a carry out of the fraction moves into
// the exponent field by the sum itself, and past the largest exponent it makes an infinity.
// With the exact loads from double below, every value the figure stores or reads skips the
// general rounding: a whole run without pauses in WebAssembly (node, medians of 8 processes)
// 174.0 ms through it, 159.8 ms so.
std::uint64_t NormalDoubleBits(int topExponent, std::uint64_t significand) {
    const std::uint64_t kept = significand >> 11;
    const std::uint64_t dropped = significand & 0x7FF;
    const bool up = dropped > 0x400 || (dropped == 0x400 && (kept & 1) != 0);
    return (static_cast<std::uint64_t>(topExponent + 1022) << 52) + kept + (up ? 1 : 0);
}

}  // namespace

SoftExtended::SoftExtended(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
    if (biased == 0x7FF) {
        // An infinity, or a NaN whose payload moves up under the integer bit, made quiet as
        // the x87's load makes it.
        const std::uint64_t quiet = fraction != 0 ? kIntegerBit >> 1 : 0;
        *this = FromBits(SignField(negative) | kMaxBiased, kIntegerBit | quiet | (fraction << 11));
    } else if (biased == 0 && fraction == 0) {
        *this = Zero(negative);
    } else if (biased == 0) {
        *this = Round(negative, -1074, fraction, false);
    } else {
        // A normal double is exact here: its bits move into place, with no rounding to do.
        *this = FromBits(SignField(negative) | static_cast<std::uint16_t>(biased - 1023 + kBias),
                         kIntegerBit | (fraction << 11));
    }
}

SoftExtended::SoftExtended(int value) {
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? std::uint64_t(0) - static_cast<std::uint64_t>(value) : std::uint64_t(value);
    if (magnitude == 0) {
        *this = Zero(false);
        return;
    }
    // Exact, as for a double: the magnitude normalised under its exponent.
    const int leadingZeros = std::countl_zero(magnitude);
    *this = FromBits(SignField(negative) | static_cast<std::uint16_t>(kBias + 63 - leadingZeros),
                     magnitude << leadingZeros);
}

SoftExtended SoftExtended::FromBinary128(Binary128Bits bits) {
    const bool negative = (bits.high >> 63) != 0;
    const int biased = static_cast<int>((bits.high >> 48) & kMaxBiased);
    const Wide fraction = (Wide(bits.high & ((std::uint64_t(1) << 48) - 1)) << 64) | bits.low;
    if (biased == kMaxBiased) {
        const auto payload = static_cast<std::uint64_t>(fraction >> 49);
        return FromBits(SignField(negative) | kMaxBiased,
                        fraction == 0 ? kIntegerBit : kIntegerBit | (kIntegerBit >> 1) | payload);
    }
    if (fraction == 0 && biased == 0)
        return Zero(negative);
    // The two formats share the exponent's width and bias.
    if (biased == 0)
        return Round(negative, 1 - kBias - 112, fraction, false);
    return Round(negative, biased - kBias - 112, fraction | (Wide(1) << 112), false);
}

Binary128Bits SoftExtended::ToBinary128() const {
    const Unpacked value = Unpack(*this);
    const std::uint64_t sign = value.negative ? std::uint64_t(1) << 63 : 0;
    const std::uint64_t maxExponent = std::uint64_t(kMaxBiased) << 48;
    switch (value.kind) {
        case Kind::Zero:
            return {sign, 0};
        case Kind::Infinity:
            return {sign | maxExponent, 0};
        case Kind::NaN: {
            const Wide fraction = Wide(significand_ & ~kIntegerBit) << 49;
            return {sign | maxExponent | static_cast<std::uint64_t>(fraction >> 64),
                    static_cast<std::uint64_t>(fraction)};
        }
        case Kind::Finite:
            break;
    }
    // Both formats share the exponent's bias and the smallest normal value, so a subnormal is
    // one in binary128 too: its significand, unnormalised, is the fraction 49 places up.
    if ((signExponent_ & kMaxBiased) == 0 && (significand_ & kIntegerBit) == 0) {
        const Wide fraction = Wide(significand_) << 49;
        return {sign | static_cast<std::uint64_t>(fraction >> 64),
                static_cast<std::uint64_t>(fraction)};
    }
    const Wide significand = Wide(value.significand) << 49;
    const auto biased = static_cast<std::uint64_t>(value.exponent + 63 + kBias);
    const std::uint64_t fractionHigh =
        static_cast<std::uint64_t>(significand >> 64) & ((std::uint64_t(1) << 48) - 1);
    return {sign | (biased << 48) | fractionHigh, static_cast<std::uint64_t>(significand)};
}

bool SoftExtended::IsNaN() const {
    return Unpack(*this).kind == Kind::NaN;
}

SoftExtended::operator double() const {
    const Unpacked value = Unpack(*this);
    std::uint64_t bits = value.negative ? std::uint64_t(1) << 63 : 0;
    if (value.kind == Kind::Infinity) {
        bits |= std::uint64_t(0x7FF) << 52;
    } else if (value.kind == Kind::NaN) {
        bits |= (std::uint64_t(0x7FF) << 52) | (std::uint64_t(1) << 51) |
                ((significand_ & ~kIntegerBit) >> 11);
    } else if (value.kind == Kind::Finite && IsNormalDouble(value.exponent + 63)) {
        bits |= NormalDoubleBits(value.exponent + 63, value.significand);
    } else if (value.kind == Kind::Finite) {
        // 53 bits, or fewer where the double is subnormal: one rounding either way.
        const int lsbExponent = std::max(value.exponent + 11, -1074);
        const Wide rounded =
            ShiftRightRounded(value.significand, lsbExponent - value.exponent, false);
        const int width = BitWidth(rounded);
        const int topExponent = lsbExponent + width - 1;
        if (rounded == 0) {
            // Underflow to a signed zero.
        } else if (topExponent > 1023) {
            bits |= std::uint64_t(0x7FF) << 52;
        } else if (width < 53 || lsbExponent == -1074) {
            // Subnormal, or the smallest normal reached by a carry: the fields add up.
            bits |= static_cast<std::uint64_t>(rounded);
        } else {
            const std::uint64_t mantissa =
                static_cast<std::uint64_t>(ShiftRightWide(rounded, width - 53)) &
                ((std::uint64_t(1) << 52) - 1);
            bits |= (static_cast<std::uint64_t>(topExponent + 1023) << 52) | mantissa;
        }
    }
    double result = 0;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

SoftExtended::operator int() const {
    const Unpacked value = Unpack(*this);
    if (value.kind == Kind::Zero)
        return 0;
    if (value.kind != Kind::Finite || value.exponent > 0)
        return INT_MIN;
    const std::uint64_t magnitude =
        value.exponent <= -64 ? 0 : value.significand >> -value.exponent;
    if (value.negative)
        return magnitude <= std::uint64_t(1) << 31 ? static_cast<int>(0 - magnitude) : INT_MIN;
    return magnitude < std::uint64_t(1) << 31 ? static_cast<int>(magnitude) : INT_MIN;
}

SoftExtended operator+(SoftExtended a, SoftExtended b) {
    return Add(a, b);
}

SoftExtended operator-(SoftExtended a, SoftExtended b) {
    // Negating b first keeps NaNs as the x87 gives them: only their sign would differ.
    return b.IsNaN() ? QuietNaN(a, b) : Add(a, -b);
}

SoftExtended operator*(SoftExtended x, SoftExtended y) {
    const Unpacked a = Unpack(x);
    const Unpacked b = Unpack(y);
    if (a.kind == Kind::NaN || b.kind == Kind::NaN)
        return QuietNaN(x, y);
    const bool negative = a.negative != b.negative;
    const bool anyZero = a.kind == Kind::Zero || b.kind == Kind::Zero;
    if (a.kind == Kind::Infinity || b.kind == Kind::Infinity)
        return anyZero ? kDefaultNaN : Infinity(negative);
    if (anyZero)
        return Zero(negative);
    const WideProduct product = MultiplyWide(a.significand, b.significand);
    return Round(negative, a.exponent + b.exponent, (Wide(product.high) << 64) | product.low,
                 false);
}

SoftExtended operator/(SoftExtended x, SoftExtended y) {
    const Unpacked a = Unpack(x);
    const Unpacked b = Unpack(y);
    if (a.kind == Kind::NaN || b.kind == Kind::NaN)
        return QuietNaN(x, y);
    const bool negative = a.negative != b.negative;
    if (a.kind == b.kind && (a.kind == Kind::Infinity || a.kind == Kind::Zero))
        return kDefaultNaN;
    if (a.kind == Kind::Infinity || b.kind == Kind::Zero)
        return Infinity(negative);
    if (a.kind == Kind::Zero || b.kind == Kind::Infinity)
        return Zero(negative);
    // 64 or 65 quotient bits of a * 2^64 / b, then two more from the remainder, so that at
    // least two bits lie below the rounding point; what is left over is sticky. Both
    // significands are normalised, so a < 2b: the 65th bit is 1 exactly when a >= b.
    const bool topBit = a.significand >= b.significand;
    const WideQuotient quotient =
        DivideWide(topBit ? a.significand - b.significand : a.significand, 0, b.significand);
    std::uint64_t remainder = quotient.remainder;
    const unsigned twoMore = NextQuotientBits(remainder, b.significand, 2);
    const Wide extended = (((Wide(topBit) << 64) | quotient.quotient) << 2) | twoMore;
    const bool sticky = remainder != 0;
    return Round(negative, a.exponent - b.exponent - 66, extended, sticky);
}

bool operator==(SoftExtended x, SoftExtended y) {
    const Unpacked a = Unpack(x);
    const Unpacked b = Unpack(y);
    if (a.kind == Kind::NaN || b.kind == Kind::NaN)
        return false;
    if (a.kind == Kind::Zero && b.kind == Kind::Zero)
        return true;
    return x.SignExponent() == y.SignExponent() && x.Significand() == y.Significand();
}

bool operator<(SoftExtended x, SoftExtended y) {
    const Unpacked a = Unpack(x);
    const Unpacked b = Unpack(y);
    if (a.kind == Kind::NaN || b.kind == Kind::NaN)
        return false;
    if (a.kind == Kind::Zero && b.kind == Kind::Zero)
        return false;
    const bool aNegative = a.negative && a.kind != Kind::Zero;
    const bool bNegative = b.negative && b.kind != Kind::Zero;
    if (aNegative != bNegative)
        return aNegative;
    const auto magnitude = [](const Unpacked& v) {
        return v.kind == Kind::Infinity ? Unpacked{Kind::Finite, v.negative, INT_MAX, kIntegerBit}
                                        : v;
    };
    const int order = CompareMagnitude(magnitude(a), magnitude(b));
    return aNegative ? order > 0 : order < 0;
}

SoftExtended Sqrt(SoftExtended x) {
    const Unpacked a = Unpack(x);
    if (a.kind == Kind::NaN)
        return QuietNaN(x, x);
    if (a.kind == Kind::Zero)
        return x;
    if (a.negative)
        return kDefaultNaN;
    if (a.kind == Kind::Infinity)
        return x;
    // value = m * 2^k; the radicand m * 2^63 or m * 2^64, whichever leaves an even exponent,
    // has a 64-bit root. Rounding up is right when the remainder exceeds the root, since
    // (r + 1/2)^2 = r^2 + r + 1/4 and the remainder is an integer.
    const int odd = a.exponent & 1;
    const Wide radicand = Wide(a.significand) << (64 - odd);
    const std::uint64_t root = FloorSquareRoot(static_cast<std::uint64_t>(radicand >> 64),
                                               static_cast<std::uint64_t>(radicand));
    const WideProduct square = MultiplyWide(root, root);
    const Wide remainder = radicand - ((Wide(square.high) << 64) | square.low);
    const Wide rounded = Wide(root) + (remainder > root ? 1 : 0);
    return Round(false, (a.exponent - 64 + odd) / 2, rounded, false);
}

}  // namespace tamrin
