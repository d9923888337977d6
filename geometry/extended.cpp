#include "extended.h"

#include <cmath>
#include <cstring>

namespace tamrin {

#if TAMRIN_HARDWARE_EXTENDED

Extended Cos(Extended value) {
    return std::cos(value);
}

Extended Sin(Extended value) {
    return std::sin(value);
}

Extended FromLongDouble(long double value) {
    return value;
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

}  // namespace

Extended FromLongDouble(long double value) {
    std::uint64_t halves[2] = {};
    std::memcpy(halves, &value, sizeof halves);
    return SoftExtended::FromBinary128({halves[1], halves[0]});
}

// binary128 carries 49 bits more than the x87 result; rounded once to 64 bits, it gives glibc's
// extended result wherever that is within half an ulp of the exact value.
Extended Cos(Extended value) {
    return FromLongDouble(std::cos(ToLongDouble(value)));
}

Extended Sin(Extended value) {
    return FromLongDouble(std::sin(ToLongDouble(value)));
}

#endif

}  // namespace tamrin
