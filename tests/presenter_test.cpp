/*
 * Checks that a Presenter copies the submitted rectangles at once and hands the copies to its
 * PixelTransfer in order, without making the submitter wait for a slow one. The transfer here
 * records what it is given and can be held inside Put, which runs on another thread than the test.
 * Test and transfer meet in one Shared record under its mutex. A test that holds the transfer must
 * release it before WaitIdle, or the wait would not end.
 */
#include "presenter.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace tamrin {
namespace {

// Records every snapshot it is given; while held, Put does not return, as a window system
// that is behind would keep it.
class RecordingTransfer : public PixelTransfer {
public:
    // Kept outside the transfer, because the presenter takes ownership of that and the test still
    // has to reach the record.
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false;
        bool putting = false;
        std::vector<Snapshot> snapshots;
    };

    explicit RecordingTransfer(Shared& shared) : shared_(shared) {}

    // Announces itself through putting, then waits while held. The wait gives up the mutex, so
    // Hold can take it to change the flag, and the snapshot is recorded after the release.
    void Put(const Snapshot& snapshot) override {
        std::unique_lock lock(shared_.mutex);
        shared_.putting = true;
        shared_.changed.notify_all();
        shared_.changed.wait(lock, [this] { return !shared_.held; });
        shared_.snapshots.push_back(snapshot);
        shared_.putting = false;
    }
    bool PaintsOverControls() const override { return false; }

private:
    Shared& shared_;
};

class PresenterTest : public testing::Test {
protected:
    void Hold(bool held) {
        {
            const std::lock_guard lock(shared.mutex);
            shared.held = held;
        }
        // Notified after the lock's scope has ended, so the woken thread need not wait for the
        // mutex.
        shared.changed.notify_all();
    }
    // Call it while the transfer is held. Otherwise Put may set and clear putting before this
    // looks, and the wait would go on until another Put.
    void AwaitPutting() {
        std::unique_lock lock(shared.mutex);
        shared.changed.wait(lock, [this] { return shared.putting; });
    }

    // Declared before the presenter and so destroyed after it: the transfer refers to this record
    // as long as the presenter lives.
    RecordingTransfer::Shared shared;
    Presenter presenter{std::make_unique<RecordingTransfer>(shared)};
    PixelBuffer pixels{8, 4, clWhite};
};

TEST_F(PresenterTest, ASnapshotHoldsTheRectanglesPixelsPackedAsTheyWereWhenSubmitted) {
    pixels.SetPixel(1, 0, clRed);
    pixels.SetPixel(2, 1, clBlue);
    pixels.SetPixel(6, 3, clGreen);
    // Left, top, width, height: the first covers (1, 0) to (2, 1), the second (6, 3) and (7, 3),
    // so 4 + 2 = 6 pixels are expected.
    const std::vector<DirtyRect> rects{{1, 0, 2, 2}, {6, 3, 2, 1}};
    presenter.Submit(pixels, rects);
    pixels.Fill(clBlack);  // drawing goes on at once; the snapshot must not see it
    presenter.WaitIdle();

    // Read without the mutex, which relies on WaitIdle returning after the last Put is done.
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
    // Without this the first snapshot might still be waiting to be taken, and Ready would depend
    // on timing.
    AwaitPutting();
    EXPECT_TRUE(presenter.Ready()) << "the first is being put; the next may be handed over";

    // A different colour tells the second snapshot from the first when their order is checked.
    pixels.SetPixel(0, 0, clRed);
    presenter.Submit(pixels, std::vector<DirtyRect>{{0, 0, 1, 1}});
    EXPECT_FALSE(presenter.Ready()) << "the second waits for the first";

    // The checks above are EXPECT, not ASSERT: leaving the test there would skip this release and
    // keep Put blocked.
    Hold(false);
    presenter.WaitIdle();
    EXPECT_TRUE(presenter.Ready());
    ASSERT_EQ(shared.snapshots.size(), 2u);
    EXPECT_EQ(shared.snapshots[0].pixels[0], PixelBuffer::Encode(clWhite));
    EXPECT_EQ(shared.snapshots[1].pixels[0], PixelBuffer::Encode(clRed)) << "in order";
}

}  // namespace
}  // namespace tamrin
