#pragma once

// The integer square root of a 128-bit value without a bit-by-bit search: a double's root as
// the first guess, one Newton step on the exact remainder, and a check of the result's square.
// Bit by bit it takes 64 rounds of 128-bit products, each a call of a general multiplication
// routine where there is no wide multiply (WebAssembly). A whole run without pauses (6,284
// frames, 1280 x 1024, node, medians of 8 processes): 174.3 ms bit by bit, 159.8 ms with this.

#include <cstdint>

namespace tamrin {

// floor(sqrt(high * 2^64 + low)).
std::uint64_t FloorSquareRoot(std::uint64_t high, std::uint64_t low);

}  // namespace tamrin
