#pragma once

// The full 128-bit product of two 64-bit integers from four 32-bit products. Where there is no
// 64 x 64 -> 128 multiply (WebAssembly), the compiler makes unsigned __int128's product a call
// of a general 128 x 128 routine; this one inlines and works on the halves it needs. It earns
// little: a whole run without pauses (node, medians of 8 processes) 160.9 ms with the call,
// 159.8 ms with this, within the noise; one family triangle 6.18 us against 6.03 us.

#include <cstdint>

namespace tamrin {

struct WideProduct {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
};

inline WideProduct MultiplyWide(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kLowHalf = 0xFFFFFFFF;
    const std::uint64_t aLow = a & kLowHalf;
    const std::uint64_t aHigh = a >> 32;
    const std::uint64_t bLow = b & kLowHalf;
    const std::uint64_t bHigh = b >> 32;
    const std::uint64_t lowLow = aLow * bLow;
    const std::uint64_t highLow = aHigh * bLow;
    const std::uint64_t lowHigh = aLow * bHigh;
    // The middle column: never overflows, each term being below 2^64 - 2^33 + 1 plus two halves.
    const std::uint64_t middle = (lowLow >> 32) + (highLow & kLowHalf) + (lowHigh & kLowHalf);
    return {aHigh * bHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & kLowHalf)};
}

}  // namespace tamrin
