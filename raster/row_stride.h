#pragma once

namespace tamrin {

// Pixels from one row of a pixel store to the next. A store's rows are a power of two's
// multiple of 64 bytes apart at the usual screen widths (4,096 bytes at 1,024 pixels), so a
// steep line, going down a column, finds all its pixels in a few sets of the processor's caches
// and evicts its own last rows; rows of 256 pixels or more are therefore padded to an odd
// number of 64-byte cache lines, which puts each row of a column in another set.
int RowStride(int width);

}  // namespace tamrin
