/*
 * Samples the process's heap and resident sizes and compares two samples, one taken before and one
 * after a test's repeated work. No state is kept between calls; the caller holds both samples.
 * Under AddressSanitizer the resident figure is still reported but not judged.
 */
#include "memory_use.h"

#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAMRIN_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TAMRIN_ASAN 1
#endif

#ifdef TAMRIN_ASAN
// From the sanitizer runtime's allocator interface; GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace tamrin::test {

namespace {

constexpr std::size_t kHeapSlack = 256 * 1024;
constexpr std::size_t kResidentSlack = 2 * 1024 * 1024;

std::size_t HeapInUse() {
#ifdef TAMRIN_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    // uordblks leaves out the blocks malloc maps separately, so hblkhd is added to count large
    // buffers.
    return info.uordblks + info.hblkhd;
#endif
}

std::size_t Resident() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t pages = 0;
    // The resident count is the second field, in pages; a failed read gives 0.
    statm >> size >> pages;
    return pages * std::size_t(sysconf(_SC_PAGESIZE));
}

bool Grew(std::size_t earlier, std::size_t later, std::size_t slack) {
    // Adding the slack instead of subtracting the samples keeps a shrink from wrapping around.
    // From 1,000,000 heap bytes, 1,262,144 is still flat and 1,262,145 is growth.
    return later > earlier + slack;
}

}  // namespace

MemoryUse MemoryUse::Now() {
    return {HeapInUse(), Resident()};
}

testing::AssertionResult Flat(const MemoryUse& earlier, const MemoryUse& later) {
    const bool heapGrew = Grew(earlier.heap, later.heap, kHeapSlack);
#ifdef TAMRIN_ASAN
    const bool residentGrew = false;  // the quarantine fills up
#else
    const bool residentGrew = Grew(earlier.resident, later.resident, kResidentSlack);
#endif
    auto result =
        heapGrew || residentGrew ? testing::AssertionFailure() : testing::AssertionSuccess();
    return result << "heap " << earlier.heap << " -> " << later.heap << " bytes, resident "
                  << earlier.resident << " -> " << later.resident << " bytes";
}

void Record(const MemoryUse& earlier, const MemoryUse& later) {
    // A second call in the same test replaces these values, as gtest keeps one per key.
    testing::Test::RecordProperty("heap_before", std::to_string(earlier.heap));
    testing::Test::RecordProperty("heap_after", std::to_string(later.heap));
    testing::Test::RecordProperty("resident_before", std::to_string(earlier.resident));
    testing::Test::RecordProperty("resident_after", std::to_string(later.resident));
}

}  // namespace tamrin::test
