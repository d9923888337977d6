#pragma once

// A 128-bit dividend by a 64-bit divisor with 64-bit operations only. Where 64-bit registers
// are the widest (WebAssembly), unsigned __int128's quotient and remainder are each a call of
// compiler-rt's general 128 / 128 routine. A whole run without pauses (6,284 frames, 1280 x 1024,
// node, medians of 8 processes): 163.5 ms with those calls for the quotient's 64 bits, 159.8 ms
// with this (2026-12-24); a small share, as the division's rounding costs as much.

#include <cstdint>

namespace tamrin {

struct WideQuotient {
    std::uint64_t quotient = 0;
    std::uint64_t remainder = 0;
};

// (high * 2^64 + low) / divisor and its remainder, for high < divisor, so that the quotient
// fits 64 bits. Two 32-bit quotient digits (Knuth's algorithm D) where the divisor's top bit is
// set; other divisors take the general 128-bit path.
WideQuotient DivideWide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor);

}  // namespace tamrin
