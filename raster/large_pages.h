#pragma once

#include <cstddef>

namespace tamrin {

// Memory for a large pixel store. A line down a 1280-pixel framebuffer touches a new 4 KiB
// page on every row, and so do the copies of a present: on 2 MiB pages the same work misses
// the TLB a few times instead of a few thousand. Where the system gives no large pages the
// memory is ordinary.
void* AllocateLargePages(std::size_t bytes);  // throws std::bad_alloc
void FreeLargePages(void* memory);

// The same as a standard allocator for std::vector.
template <typename T>
struct LargePageAllocator {
    using value_type = T;

    LargePageAllocator() = default;
    template <typename U>
    LargePageAllocator(const LargePageAllocator<U>&) {}

    T* allocate(std::size_t count) {
        return static_cast<T*>(AllocateLargePages(count * sizeof(T)));
    }
    void deallocate(T* memory, std::size_t) { FreeLargePages(memory); }

    template <typename U>
    bool operator==(const LargePageAllocator<U>&) const {
        return true;
    }
};

}  // namespace tamrin
