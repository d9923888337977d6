#include "presenter.h"

#include "recording_transfer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

namespace tamrin {
namespace {

using test::RecordingTransfer;
using namespace std::chrono_literals;

// Long enough for a thread that does not wait to have returned; a thread that waits as it
// should never returns within it, so the length decides nothing when all is well.
constexpr auto kChanceToReturn = 200ms;

class PresenterTest : public testing::Test {
protected:
    void Hold(bool held) { shared.Hold(held); }
    void AwaitPutting() { shared.AwaitPutting(); }

    RecordingTransfer::Shared shared;
    Presenter presenter{std::make_unique<RecordingTransfer>(shared)};
    PixelBuffer pixels{8, 4, clWhite};
};

TEST_F(PresenterTest, ASnapshotHoldsTheRectanglesPixelsPackedAsTheyWereWhenSubmitted) {
    pixels.SetPixel(1, 0, clRed);
    pixels.SetPixel(2, 1, clBlue);
    pixels.SetPixel(6, 3, clGreen);
    const std::vector<DirtyRect> rects{{1, 0, 2, 2}, {6, 3, 2, 1}};
    presenter.Submit(pixels, rects);
    pixels.Fill(clBlack);  // drawing goes on at once; the snapshot must not see it
    presenter.WaitIdle();

    ASSERT_EQ(shared.snapshots.size(), 1u);
    const Snapshot& snapshot = shared.snapshots[0];
    EXPECT_EQ(snapshot.surfaceWidth, 8);
    EXPECT_EQ(snapshot.surfaceHeight, 4);
    ASSERT_EQ(snapshot.rects.size(), 2u);
    const auto white = PixelBuffer::Encode(clWhite);
    const std::vector<std::uint32_t> expected{
        PixelBuffer::Encode(clRed),
        white,  // rows of the first rectangle
        white,
        PixelBuffer::Encode(clBlue),
        PixelBuffer::Encode(clGreen),
        white,  // then the second
    };
    EXPECT_EQ(snapshot.pixels, expected);
}

TEST_F(PresenterTest, OneSnapshotWaitsWhileTheWindowSystemIsBehindAndNoneIsLost) {
    Hold(true);
    presenter.Submit(pixels, std::vector<DirtyRect>{{0, 0, 1, 1}});
    AwaitPutting();
    EXPECT_TRUE(presenter.Ready()) << "the first is being put; the next may be handed over";

    pixels.SetPixel(0, 0, clRed);
    presenter.Submit(pixels, std::vector<DirtyRect>{{0, 0, 1, 1}});
    EXPECT_FALSE(presenter.Ready()) << "the second waits for the first";

    Hold(false);
    presenter.WaitIdle();
    EXPECT_TRUE(presenter.Ready());
    ASSERT_EQ(shared.snapshots.size(), 2u);
    EXPECT_EQ(shared.snapshots[0].pixels[0], PixelBuffer::Encode(clWhite));
    EXPECT_EQ(shared.snapshots[1].pixels[0], PixelBuffer::Encode(clRed)) << "in order";
}

// However far behind the window system is, one snapshot waits and no more: a third present
// waits for the second to be taken up, which happens only once the first has been put. None
// is lost or overtaken.
TEST_F(PresenterTest, ASubmitWaitsWhileASnapshotIsAlreadyWaitingAndAllArriveInOrder) {
    const std::vector<DirtyRect> corner{{0, 0, 1, 1}};
    Hold(true);
    presenter.Submit(pixels, corner);
    AwaitPutting();
    pixels.SetPixel(0, 0, clRed);
    presenter.Submit(pixels, corner);

    PixelBuffer third(8, 4, clBlue);
    bool thirdReturned = false;
    std::size_t putWhenThirdReturned = 0;
    std::thread submitting([&] {
        presenter.Submit(third, corner);
        shared.Note([&] {
            thirdReturned = true;
            putWhenThirdReturned = shared.snapshots.size();
        });
    });
    EXPECT_FALSE(shared.WaitFor([&] { return thirdReturned; }, kChanceToReturn))
        << "the third returned while the first was still being put";
    Hold(false);
    submitting.join();
    EXPECT_GE(putWhenThirdReturned, 1u) << "the third was handed over before the first was put";

    presenter.WaitIdle();
    ASSERT_EQ(shared.snapshots.size(), 3u);
    EXPECT_EQ(shared.snapshots[0].pixels[0], PixelBuffer::Encode(clWhite));
    EXPECT_EQ(shared.snapshots[1].pixels[0], PixelBuffer::Encode(clRed));
    EXPECT_EQ(shared.snapshots[2].pixels[0], PixelBuffer::Encode(clBlue));
}

// Idle means put, not only taken: a screen read after WaitIdle must see the last present.
TEST_F(PresenterTest, WaitIdleWaitsForThePutInProgress) {
    Hold(true);
    presenter.Submit(pixels, std::vector<DirtyRect>{{0, 0, 1, 1}});
    AwaitPutting();
    ASSERT_TRUE(presenter.Ready()) << "nothing waits; only the put is in progress";

    bool idle = false;
    std::size_t putWhenIdle = 0;
    std::thread waiting([&] {
        presenter.WaitIdle();
        shared.Note([&] {
            idle = true;
            putWhenIdle = shared.snapshots.size();
        });
    });
    EXPECT_FALSE(shared.WaitFor([&] { return idle; }, kChanceToReturn))
        << "WaitIdle returned while the transfer still held the put";
    Hold(false);
    waiting.join();
    EXPECT_EQ(putWhenIdle, 1u) << "WaitIdle returned before the put had ended";
}

}  // namespace
}  // namespace tamrin
