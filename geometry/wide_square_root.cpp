#include "wide_square_root.h"

#include "wide_product.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tamrin {

namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t kMaxRoot = std::numeric_limits<std::uint64_t>::max();

Wide Square(std::uint64_t value) {
    const WideProduct square = MultiplyWide(value, value);
    return (Wide(square.high) << 64) | square.low;
}

double ToDouble(Wide value) {
    return std::ldexp(static_cast<double>(static_cast<std::uint64_t>(value >> 64)), 64) +
           static_cast<double>(static_cast<std::uint64_t>(value));
}

// The double's root, good to about 52 bits, as an integer in range.
std::uint64_t FirstGuess(Wide value) {
    const double root = std::sqrt(ToDouble(value));
    return root >= 0x1p64 ? kMaxRoot : std::max<std::uint64_t>(1, static_cast<std::uint64_t>(root));
}

// root + (value - root^2) / (2 root): one Newton step, which squares the guess's relative error
// (2^-52 becomes far below one unit of a 64-bit root). The correction is only steered by a
// double; the exact check after it settles the result.
std::uint64_t NewtonStep(Wide value, std::uint64_t root) {
    const Wide square = Square(root);
    const bool below = square <= value;
    const double distance = ToDouble(below ? value - square : square - value);
    const auto correction =
        static_cast<std::uint64_t>(distance / (2.0 * static_cast<double>(root)));
    if (below)
        return correction > kMaxRoot - root ? kMaxRoot : root + correction;
    return correction >= root ? 1 : root - correction;
}

}  // namespace

std::uint64_t FloorSquareRoot(std::uint64_t high, std::uint64_t low) {
    const Wide value = (Wide(high) << 64) | low;
    if (value == 0)
        return 0;
    std::uint64_t root = NewtonStep(value, FirstGuess(value));
    while (Square(root) > value)
        --root;
    while (root != kMaxRoot && Square(root + 1) <= value)
        ++root;
    return root;
}

}  // namespace tamrin
