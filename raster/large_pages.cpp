#include "large_pages.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace tamrin {

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;

}  // namespace

void* AllocateLargePages(std::size_t bytes) {
    if (bytes < kLargePage) {
        if (void* memory = std::malloc(bytes == 0 ? 1 : bytes))
            return memory;
        throw std::bad_alloc();
    }
    if (bytes > SIZE_MAX - kLargePage)
        throw std::bad_alloc();
    const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* memory = std::aligned_alloc(kLargePage, rounded);
    if (memory == nullptr)
        throw std::bad_alloc();
    // Only advice: without it, or where it is refused, the pages are ordinary ones.
    madvise(memory, rounded, MADV_HUGEPAGE);
    return memory;
}

void FreeLargePages(void* memory) {
    std::free(memory);
}

}  // namespace tamrin
