/*
 * Tells by the clock whether the next present is due.
 */
#include "run_pacing.h"

namespace tamrin {

namespace {

constexpr double kFallbackRefreshRateHz = 60;

}  // namespace

bool RefreshInterval::Due(Clock::time_point now, double refreshRateHz) const {
    if (!lastPresent_)
        return true;
    const double rate = refreshRateHz > 0 ? refreshRateHz : kFallbackRefreshRateHz;
    // At 60 Hz the wait is about 16.7 ms, compared in floating-point seconds.
    return now - *lastPresent_ >= std::chrono::duration<double>(1.0 / rate);
}

}  // namespace tamrin
