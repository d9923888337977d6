/*
 * Passes snapshots from the thread that calls Submit to a worker through a single slot, next_.
 * Submit fills the slot; Loop wakes and Transfer empties it, runs the transfer with the mutex
 * released and records the outcome in state_. The slot and its flags are touched only under
 * mutex_, and one condition variable serves the waits in both directions, so changes are announced
 * with notify_all.
 */
#include "presenter.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace tamrin {

Presenter::Presenter(std::unique_ptr<PixelTransfer> transfer, std::function<void()> failed)
    : transfer_(std::move(transfer)), failed_(std::move(failed)), thread_([this] { Loop(); }) {}

Presenter::~Presenter() {
    {
        // Set under the mutex, so the worker cannot check its condition, miss the change and sleep
        // through the notification. A snapshot still in the slot is dropped, as Loop looks at
        // stopping_ first.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool Presenter::Ready() {
    const std::lock_guard lock(mutex_);
    return !hasNext_;
}

void Presenter::Submit(const PixelGrid& pixels, std::span<const DirtyRect> rects) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !hasNext_; });
    next_.surfaceWidth = pixels.Width();
    next_.surfaceHeight = pixels.Height();
    next_.rects.assign(rects.begin(), rects.end());
    // Rectangles of 64x64 and 32x64, for example, need 4096 + 2048 = 6144 pixels.
    std::size_t count = 0;
    for (const DirtyRect& rect : rects)
        count += std::size_t(rect.width) * std::size_t(rect.height);
    next_.pixels.resize(count);
    std::uint32_t* out = next_.pixels.data();
    for (const DirtyRect& rect : rects) {
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            std::memcpy(out, pixels.Scanline(y) + rect.x, std::size_t(rect.width) * 4);
            out += rect.width;
        }
    }
    hasNext_ = true;
    lock.unlock();
    changed_.notify_all();
}

void Presenter::WaitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !hasNext_ && !putting_; });
}

bool Presenter::Failed() {
    const std::lock_guard lock(mutex_);
    return state_ == TransferState::Failed;
}

bool Presenter::WaitShown(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit,
                      [this] { return !hasNext_ && !putting_ && state_ != TransferState::Behind; });
    return !hasNext_ && !putting_ && state_ == TransferState::Shown;
}

void Presenter::Loop() {
    // The thread only transfers: a shared-memory file beyond the file-size limit fails with
    // EFBIG, and the window paints by other means, rather than SIGXFSZ ending the process.
    sigset_t fileSize;
    sigemptyset(&fileSize);
    sigaddset(&fileSize, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &fileSize, nullptr);

    Snapshot working;
    std::unique_lock lock(mutex_);
    for (;;) {
        // Behind counts as work: with no new snapshot the loop goes straight round to CatchUp
        // until the state changes.
        changed_.wait(lock,
                      [this] { return hasNext_ || stopping_ || state_ == TransferState::Behind; });
        if (stopping_)
            return;
        Transfer(lock, working);
    }
}

void Presenter::Transfer(std::unique_lock<std::mutex>& lock, Snapshot& working) {
    const bool fresh = hasNext_;
    if (fresh) {
        // Swapping keeps both snapshots' storage, so that neither side allocates per present.
        std::swap(working, next_);
        hasNext_ = false;
        // Keeps WaitIdle and WaitShown waiting while the slot is already empty but its pixels are
        // still on their way.
        putting_ = true;
    }
    // After a failure snapshots are still taken, so Submit does not block for good, but they are
    // dropped and failed_ is not called again.
    const bool failedBefore = state_ == TransferState::Failed;
    lock.unlock();
    changed_.notify_all();
    TransferState state = TransferState::Failed;
    if (!failedBefore) {
        if (fresh)
            transfer_->Put(working);
        else
            transfer_->CatchUp();
        state = transfer_->State();
        if (state == TransferState::Failed && failed_)
            failed_();
    }
    lock.lock();
    putting_ = false;
    state_ = state;
    changed_.notify_all();
}

}  // namespace tamrin
