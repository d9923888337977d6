#pragma once

#include <string>
#include <string_view>

namespace tamrin {

// The same number as text, in its shortest plain form "[-]0.<digits>e<exponent>": no leading or
// trailing zeros in the digits, the point's place folded into the exponent (saturated far
// beyond any finite long double), "0" or "-0" for a zero. text is a number of the accepted form:
// spaces, a sign, digits with an optional point, an optional exponent.
std::string ShortestDecimal(std::string_view text);

}  // namespace tamrin
