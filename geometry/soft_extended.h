#pragma once

// The x87 double-extended format computed in software: 1 sign bit, a 15-bit exponent biased by
// 16383 and a 64-bit significand with an explicit integer bit. Every operation rounds once to
// nearest, ties to even, at 64 bits, as the x87 does in its default precision control, so that
// a platform whose long double is another format gets the x87's results bit for bit.
// Invalid operations give the x87's default NaN; nothing raises or records a flag.

#include <cstdint>

namespace tamrin {

// The bits of an IEEE binary128 value, the format of long double on WebAssembly.
struct Binary128Bits {
    std::uint64_t high = 0;  // sign, 15-bit exponent, top 48 fraction bits
    std::uint64_t low = 0;   // low 64 fraction bits
};

class SoftExtended {
public:
    constexpr SoftExtended() = default;
    // Both are exact, as the x87's loads are.
    SoftExtended(double value);  // NOLINT(google-explicit-constructor): mixes like long double
    SoftExtended(int value);     // NOLINT(google-explicit-constructor)

    static constexpr SoftExtended FromBits(std::uint16_t signExponent, std::uint64_t significand) {
        SoftExtended value;
        value.signExponent_ = signExponent;
        value.significand_ = significand;
        return value;
    }
    // Rounded to 64 bits, nearest even.
    static SoftExtended FromBinary128(Binary128Bits bits);

    constexpr std::uint16_t SignExponent() const { return signExponent_; }
    constexpr std::uint64_t Significand() const { return significand_; }
    bool IsNaN() const;
    // Exact: every extended value is a binary128 value.
    Binary128Bits ToBinary128() const;

    // Rounded to nearest even; beyond the double range it is an infinity.
    explicit operator double() const;
    // Truncation toward zero; a NaN or a value whose truncation is no int gives INT_MIN, the
    // x87's integer indefinite.
    explicit operator int() const;

    friend SoftExtended operator+(SoftExtended a, SoftExtended b);
    friend SoftExtended operator-(SoftExtended a, SoftExtended b);
    friend SoftExtended operator*(SoftExtended a, SoftExtended b);
    friend SoftExtended operator/(SoftExtended a, SoftExtended b);
    friend SoftExtended operator-(SoftExtended a) {
        return FromBits(a.signExponent_ ^ kSignBit, a.significand_);
    }

    // IEEE comparisons: a NaN is unordered, so only != holds for it; -0 equals +0.
    friend bool operator==(SoftExtended a, SoftExtended b);
    friend bool operator<(SoftExtended a, SoftExtended b);
    friend bool operator!=(SoftExtended a, SoftExtended b) { return !(a == b); }
    friend bool operator>(SoftExtended a, SoftExtended b) { return b < a; }
    friend bool operator<=(SoftExtended a, SoftExtended b) { return a < b || a == b; }
    friend bool operator>=(SoftExtended a, SoftExtended b) { return b <= a; }

    friend SoftExtended Fabs(SoftExtended a) {
        return FromBits(a.signExponent_ & ~kSignBit, a.significand_);
    }
    // Correctly rounded, as fsqrt; a NaN below -0.
    friend SoftExtended Sqrt(SoftExtended a);

private:
    static constexpr std::uint16_t kSignBit = 0x8000;

    std::uint64_t significand_ = 0;
    std::uint16_t signExponent_ = 0;
};

}  // namespace tamrin
