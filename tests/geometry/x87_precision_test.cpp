// The figure's extended arithmetic is the x87's long double, which is only extended when the
// x87's precision control says 64 bits. It does on the main thread, on Linux and on Windows;
// a thread that Windows starts has 53 bits, and would round every value to a double unnoticed.

#include <gtest/gtest.h>

#include <cstdint>

namespace {

std::uint16_t X87ControlWord() {
    std::uint16_t word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

TEST(X87Precision, TheMainThreadComputesWithA64BitSignificand) {
    constexpr std::uint16_t kPrecisionControl = 0x0300;
    EXPECT_EQ(X87ControlWord() & kPrecisionControl, 0x0300) << std::hex << X87ControlWord();
    // What the control word means for a sum: 1 + 2^-60 is 1 at 53 bits.
    volatile long double tiny = 0x1p-60L;
    const long double sum = 1.0L + tiny;
    EXPECT_NE(sum, 1.0L);
}

}  // namespace
