#pragma once

// A window system for the presenter's tests: it records every snapshot it is given and, while
// held, keeps Put from returning, as a window system that is behind would.

#include "presenter.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace tamrin::test {

class RecordingTransfer : public PixelTransfer {
public:
    // What the test and the presenter's thread share; it must outlive the transfer's presenter.
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false;
        bool putting = false;
        std::vector<Snapshot> snapshots;

        void Hold(bool hold) {
            {
                const std::lock_guard lock(mutex);
                held = hold;
            }
            changed.notify_all();
        }
        // Until a Put has begun and is being held (or has ended, if nothing holds it).
        void AwaitPutting() {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return putting; });
        }
        std::size_t Puts() {
            const std::lock_guard lock(mutex);
            return snapshots.size();
        }
        // Whether condition came to hold within the time, checked under the mutex whenever
        // anything changed.
        template <typename Condition>
        bool WaitFor(Condition condition, std::chrono::milliseconds time) {
            std::unique_lock lock(mutex);
            return changed.wait_for(lock, time, condition);
        }
        // Runs the change under the mutex and wakes whoever waits for one.
        template <typename Change>
        void Note(Change change) {
            {
                const std::lock_guard lock(mutex);
                change();
            }
            changed.notify_all();
        }
    };

    explicit RecordingTransfer(Shared& shared, bool paintsOverControls = false)
        : shared_(shared), paintsOverControls_(paintsOverControls) {}

    void Put(const Snapshot& snapshot) override {
        std::unique_lock lock(shared_.mutex);
        shared_.putting = true;
        shared_.changed.notify_all();
        shared_.changed.wait(lock, [this] { return !shared_.held; });
        shared_.snapshots.push_back(snapshot);
        shared_.putting = false;
        shared_.changed.notify_all();
    }
    bool PaintsOverControls() const override { return paintsOverControls_; }

private:
    Shared& shared_;
    bool paintsOverControls_;
};

}  // namespace tamrin::test
