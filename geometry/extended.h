#pragma once

// Extended: the precision the figure's expressions are evaluated in before a value is stored as
// a double. Where long double is the x87 double-extended format (x86-64) it is long double
// itself, so the desktop keeps its own instructions and results; elsewhere (WebAssembly, whose
// long double is binary128) it is the same format computed in software, so that every value
// comes out bit for bit as on the desktop.

#include "soft_extended.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string_view>

// The x87 computes in extended precision only while its precision control says 64 bits: so it
// does on a process's main thread, on Linux and on Windows, where the figure is computed. A
// thread that Windows starts has 53 bits, and would round every Extended value to a double
// without a sign: a thread that computes them must set the control word first (_controlfp
// with _PC_64 on Windows). The programs compute on their one thread.
#if LDBL_MANT_DIG == 64
#define TAMRIN_HARDWARE_EXTENDED 1
#else
#define TAMRIN_HARDWARE_EXTENDED 0
#endif

namespace tamrin {

#if TAMRIN_HARDWARE_EXTENDED

using Extended = long double;

// An extended constant from its x87 fields; exact for normal values, as a scaling by 2 is.
constexpr Extended ExtendedFromBits(std::uint16_t signExponent, std::uint64_t significand) {
    Extended value = static_cast<Extended>(significand);
    for (int exponent = (signExponent & 0x7FFF) - 16383 - 63; exponent > 0; --exponent)
        value *= 2;
    for (int exponent = (signExponent & 0x7FFF) - 16383 - 63; exponent < 0; ++exponent)
        value /= 2;
    return (signExponent & 0x8000) != 0 ? -value : value;
}

inline Extended Sqrt(Extended value) {
    return std::sqrt(value);
}

inline Extended Fabs(Extended value) {
    return std::fabs(value);
}

#else

// Sqrt and Fabs are SoftExtended's own.
using Extended = SoftExtended;

constexpr Extended ExtendedFromBits(std::uint16_t signExponent, std::uint64_t significand) {
    return SoftExtended::FromBits(signExponent, significand);
}

#endif

// The C library's cosine and sine as the desktop's glibc gives them in extended precision.
Extended Cos(Extended value);
Extended Sin(Extended value);
// A value of the platform's long double as an extended one: itself on the desktop, rounded
// once to 64 bits elsewhere.
Extended FromLongDouble(long double value);
// The value of a decimal number's text in extended precision, given nearest, the platform's
// long double closest to it (strtold's result): nearest itself on the desktop. Elsewhere it is
// rounded to 64 bits, and a nearest exactly half way between two extended values is settled by
// the text's own digits, so that the text is rounded once, as the desktop's reader rounds it.
Extended ExtendedFromDecimal(std::string_view text, long double nearest);

}  // namespace tamrin
