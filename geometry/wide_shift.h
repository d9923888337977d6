#pragma once

// unsigned __int128 shifted by a variable count, on its 64-bit halves. Where 64-bit registers
// are the widest (WebAssembly), the compiler makes each such shift a call of compiler-rt's
// __ashlti3 or __lshrti3; these inline, and the rounding of every extended operation has three.
// A whole run without pauses (node, medians of 8 processes): 165.9 ms with the calls, 159.8 ms.

#include <cstdint>

namespace tamrin {

__extension__ typedef unsigned __int128 WideBits;

// value << count, 0 <= count < 128.
inline WideBits ShiftLeftWide(WideBits value, int count) {
    const auto high = static_cast<std::uint64_t>(value >> 64);
    const auto low = static_cast<std::uint64_t>(value);
    if (count == 0)
        return value;
    if (count >= 64)
        return WideBits(low << (count - 64)) << 64;
    return (WideBits((high << count) | (low >> (64 - count))) << 64) | (low << count);
}

// value >> count, 0 <= count < 128.
inline WideBits ShiftRightWide(WideBits value, int count) {
    const auto high = static_cast<std::uint64_t>(value >> 64);
    const auto low = static_cast<std::uint64_t>(value);
    if (count == 0)
        return value;
    if (count >= 64)
        return high >> (count - 64);
    return (WideBits(high >> count) << 64) | (low >> count) | (high << (64 - count));
}

}  // namespace tamrin
