#pragma once

#include "pixel_buffer.h"
#include "tile_damage.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace tamrin {

// Changed pixels of a window surface as they were at one instant: each rectangle's pixels
// packed row after row, rectangle after rectangle, in 0xFFRRGGBB.
struct Snapshot {
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    std::vector<DirtyRect> rects;
    std::vector<std::uint32_t> pixels;
};

// Where a transfer stands after its last Put or CatchUp.
enum class TransferState {
    Shown,   // the window system has every request it needs to show the pixels
    Behind,  // the window system keeps the transfer waiting: CatchUp shows what it lacks
    Failed,  // it can show nothing more: the window must paint by other means
};

// One window system's way of putting a snapshot on a window. Put and CatchUp run on the
// presenter's thread, and neither waits long for the window system: one that holds the
// transfer up leaves it Behind, with the pixels kept for CatchUp. Once Shown, the requests are
// in order before anything the GUI thread sends afterwards.
class PixelTransfer {
public:
    virtual ~PixelTransfer() = default;
    virtual void Put(const Snapshot& snapshot) = 0;
    virtual void CatchUp() {}
    virtual TransferState State() const { return TransferState::Shown; }
    // Whether the pixels land on top of the window's child controls, so that the rectangles
    // must leave the controls out.
    virtual bool PaintsOverControls() const = 0;
};

// Shows a window surface's changes from a thread of its own, so that the run does not wait for
// the window system: the run only copies the changed tiles into the next snapshot. At most one
// snapshot waits at a time; the program stays single-threaded, the thread only transfers.
class Presenter {
public:
    // failed is called on the presenter's thread once the transfer has failed; later snapshots
    // are dropped.
    explicit Presenter(std::unique_ptr<PixelTransfer> transfer,
                       std::function<void()> failed = nullptr);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    bool PaintsOverControls() const { return transfer_->PaintsOverControls(); }

    // Whether a snapshot can be handed over now without waiting.
    bool Ready();
    // Copies the rectangles of pixels into a snapshot and hands it to the thread; waits first if
    // the previous one has not been taken yet.
    void Submit(const PixelGrid& pixels, std::span<const DirtyRect> rects);
    // Returns once every snapshot handed over has been put (shown, or kept for catching up).
    void WaitIdle();
    // Whether the transfer has failed: nothing handed over since is shown.
    bool Failed();
    // Waits up to limit for what was handed over to be shown, caught up included; whether it is.
    bool WaitShown(std::chrono::milliseconds limit);

private:
    void Loop();
    void Transfer(std::unique_lock<std::mutex>& lock, Snapshot& working);

    std::unique_ptr<PixelTransfer> transfer_;
    std::function<void()> failed_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Snapshot next_;  // filled by the GUI thread, under mutex_
    bool hasNext_ = false;
    bool putting_ = false;
    bool stopping_ = false;
    TransferState state_ = TransferState::Shown;
    std::thread thread_;  // last: starts once everything above exists
};

}  // namespace tamrin
