#include "binary128_sine.h"

#include <quadmath.h>

namespace tamrin {

// An extended value is exact in binary128, which carries 49 more bits; the one rounding is the
// conversion back.
long double Binary128Cos(long double value) {
    return static_cast<long double>(cosq(static_cast<__float128>(value)));
}

long double Binary128Sin(long double value) {
    return static_cast<long double>(sinq(static_cast<__float128>(value)));
}

}  // namespace tamrin
