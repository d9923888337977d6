#include "quarter_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tamrin {
namespace {

std::vector<std::int64_t> walkedWidths;

// A quarter that names its box: one span, first = width, last = height.
void RecordingWalk(std::int64_t width, std::int64_t height, OutlineQuarter& rows) {
    walkedWidths.push_back(width);
    rows.assign(1, ArcSpan{width, height});
}

TEST(QuarterCache, KeepsTheFourMostRecentlyUsedSizes) {
    walkedWidths.clear();
    QuarterCache cache;
    // Width w stands for a box of w × (w + 1).
    for (const std::int64_t width : {10, 20, 30, 40, 10, 50, 10, 20}) {
        const OutlineQuarter& quarter = cache.Quarter(width, width + 1, RecordingWalk);
        ASSERT_EQ(quarter.size(), 1u);
        EXPECT_EQ(quarter[0].first, width);
        EXPECT_EQ(quarter[0].last, width + 1);
    }
    // 50 took the place of 20, the least recently used then; 10 stayed.
    EXPECT_EQ(walkedWidths, (std::vector<std::int64_t>{10, 20, 30, 40, 50, 20}));
}

TEST(QuarterCache, BoxesDifferingInOneSizeAreDifferentQuarters) {
    walkedWidths.clear();
    QuarterCache cache;
    EXPECT_EQ(cache.Quarter(30, 40, RecordingWalk)[0].last, 40);
    EXPECT_EQ(cache.Quarter(30, 41, RecordingWalk)[0].last, 41);
    EXPECT_EQ(cache.Quarter(40, 30, RecordingWalk)[0].first, 40);
    EXPECT_EQ(walkedWidths.size(), 3u);
}

}  // namespace
}  // namespace tamrin
