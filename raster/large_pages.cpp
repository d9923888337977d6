#include "large_pages.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tamrin {

namespace {

[[noreturn]] void OutOfMemory() {
#if __cpp_exceptions
    throw std::bad_alloc();
#else
    std::abort();
#endif
}

void* AllocateOrdinary(std::size_t bytes) {
    if (void* memory = std::malloc(bytes == 0 ? 1 : bytes))
        return memory;
    OutOfMemory();
}

}  // namespace

#if defined(__linux__)

constexpr std::size_t kLargePage = std::size_t(2) << 20;

void* AllocateLargePages(std::size_t bytes) {
    if (bytes < kLargePage)
        return AllocateOrdinary(bytes);
    if (bytes > SIZE_MAX - kLargePage)
        OutOfMemory();
    const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* memory = std::aligned_alloc(kLargePage, rounded);
    if (memory == nullptr)
        OutOfMemory();
    // Only advice: without it, or where it is refused, the pages are ordinary ones.
    madvise(memory, rounded, MADV_HUGEPAGE);
    return memory;
}

#else

// No pages to ask for (WebAssembly's linear memory has none): aligning to 2 MiB would only
// waste memory.
void* AllocateLargePages(std::size_t bytes) {
    return AllocateOrdinary(bytes);
}

#endif

void FreeLargePages(void* memory) {
    std::free(memory);
}

}  // namespace tamrin
