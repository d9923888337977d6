#pragma once

// How much memory the process uses, for tests that check it stays flat over many runs.

#include <gtest/gtest.h>

#include <cstddef>

namespace tamrin::test {

struct MemoryUse {
    // Bytes the heap holds: AddressSanitizer's own count under it, else malloc's.
    std::size_t heap = 0;
    // Resident set size, from /proc. Under AddressSanitizer it includes memory kept in
    // quarantine, freed but not yet reused.
    std::size_t resident = 0;

    static MemoryUse Now();
};

// Success when later holds no more than earlier plus a little slack for caches and
// fragmentation: far less than one picture (5 MB), or than a few bytes kept per frame.
testing::AssertionResult Flat(const MemoryUse& earlier, const MemoryUse& later);

// Notes both in the test's report (--gtest_output=xml).
void Record(const MemoryUse& earlier, const MemoryUse& later);

}  // namespace tamrin::test
