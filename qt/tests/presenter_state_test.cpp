// What the presenter does with a transfer that the window system keeps waiting, or that fails.

#include "presenter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace tamrin {
namespace {

using namespace std::chrono_literals;

// A window system as the transfer sees it: while it holds the buffers, a Put or CatchUp waits
// a moment for them and leaves the transfer behind; once they are released, the next shows.
class ScriptedTransfer : public PixelTransfer {
public:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool holding = false;
        bool failing = false;
        int puts = 0;
        int catchUps = 0;
    };

    explicit ScriptedTransfer(Shared& shared) : shared_(shared) {}

    void Put(const Snapshot&) override {
        std::unique_lock lock(shared_.mutex);
        ++shared_.puts;
        state_ = shared_.failing ? TransferState::Failed : Attempt(lock);
    }
    void CatchUp() override {
        std::unique_lock lock(shared_.mutex);
        ++shared_.catchUps;
        state_ = Attempt(lock);
    }
    TransferState State() const override { return state_; }
    bool PaintsOverControls() const override { return false; }

private:
    TransferState Attempt(std::unique_lock<std::mutex>& lock) {
        shared_.changed.wait_for(lock, 10ms, [this] { return !shared_.holding; });
        return shared_.holding ? TransferState::Behind : TransferState::Shown;
    }

    Shared& shared_;
    TransferState state_ = TransferState::Shown;
};

class PresenterStateTest : public testing::Test {
protected:
    void Set(bool ScriptedTransfer::Shared::*flag, bool value) {
        {
            const std::lock_guard lock(shared.mutex);
            shared.*flag = value;
        }
        shared.changed.notify_all();
    }
    int Count(int ScriptedTransfer::Shared::*counter) {
        const std::lock_guard lock(shared.mutex);
        return shared.*counter;
    }
    void Submit() { presenter.Submit(pixels, rects); }

    ScriptedTransfer::Shared shared;
    int failures = 0;  // only touched by the presenter's thread until it is idle
    Presenter presenter{std::make_unique<ScriptedTransfer>(shared), [this] { ++failures; }};
    PixelBuffer pixels{4, 4, clWhite};
    std::vector<DirtyRect> rects{{0, 0, 2, 2}};
};

TEST_F(PresenterStateTest, ATransferLeftBehindCatchesUpOfItselfAndNobodyWaitsForIt) {
    Set(&ScriptedTransfer::Shared::holding, true);
    Submit();
    presenter.WaitIdle();  // returns although nothing could be shown
    EXPECT_TRUE(presenter.Ready());
    EXPECT_FALSE(presenter.WaitShown(50ms));
    EXPECT_FALSE(presenter.Failed());

    Set(&ScriptedTransfer::Shared::holding, false);
    EXPECT_TRUE(presenter.WaitShown(5s));
    EXPECT_EQ(Count(&ScriptedTransfer::Shared::puts), 1) << "caught up with no snapshot";
    EXPECT_GE(Count(&ScriptedTransfer::Shared::catchUps), 1);

    const int catchUps = Count(&ScriptedTransfer::Shared::catchUps);
    Submit();
    EXPECT_TRUE(presenter.WaitShown(5s));
    EXPECT_EQ(Count(&ScriptedTransfer::Shared::catchUps), catchUps) << "nothing to catch up";
}

TEST_F(PresenterStateTest, AFailedTransferIsReportedOnceAndGetsNoMoreSnapshots) {
    Set(&ScriptedTransfer::Shared::failing, true);
    Submit();
    presenter.WaitIdle();
    EXPECT_TRUE(presenter.Failed());
    EXPECT_FALSE(presenter.WaitShown(5s));

    Submit();
    Submit();
    presenter.WaitIdle();
    EXPECT_EQ(Count(&ScriptedTransfer::Shared::puts), 1);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(presenter.Ready()) << "later snapshots are taken and dropped";
}

}  // namespace
}  // namespace tamrin
