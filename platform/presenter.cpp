/*
 * Hands pictures from the submitting thread to a worker that puts them through the transfer.
 * Submit packs the changed rectangles into one waiting snapshot, and Loop swaps it out and calls
 * Put without the lock. One condition variable serves all the waits, so each wait tests its own
 * flags again.
 */
#include "presenter.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tamrin {

Presenter::Presenter(std::unique_ptr<PixelTransfer> transfer)
    : transfer_(std::move(transfer)), thread_([this] { Loop(); }) {}

Presenter::~Presenter() {
    {
        const std::lock_guard lock(mutex_);
        // Loop tests this before it takes a snapshot, so one still waiting is dropped; a Put in
        // progress finishes before join returns.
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
    // Both flags count, because hasNext_ is already false while Put still runs.
    changed_.wait(lock, [this] { return !hasNext_ && !putting_; });
}

void Presenter::Loop() {
    Snapshot working;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return hasNext_ || stopping_; });
        if (stopping_)
            return;
        // Swapping keeps both snapshots' storage, so that neither side allocates per present.
        std::swap(working, next_);
        // Both flags change under one lock, so WaitIdle cannot see a gap between them; Submit may
        // refill next_ during Put.
        hasNext_ = false;
        putting_ = true;
        lock.unlock();
        changed_.notify_all();
        transfer_->Put(working);
        lock.lock();
        putting_ = false;
        changed_.notify_all();
    }
}

}  // namespace tamrin
