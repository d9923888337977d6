#pragma once

// Cosine and sine of an x87 extended value, computed in binary128 by libquadmath and rounded
// once to extended. Where the C library's cosl and sinl are the bare fsincos instruction
// (MinGW-w64), whose reduction by a 66-bit pi loses the result near multiples of pi/2, this
// stands in for glibc's: about 3 % of its extended results are one unit in the last place off
// glibc's (which are not always correctly rounded), and stored as double, as the run stores
// them, they were glibc's for every parameter a run takes (bench/README.md).

namespace tamrin {

long double Binary128Cos(long double value);
long double Binary128Sin(long double value);

}  // namespace tamrin
