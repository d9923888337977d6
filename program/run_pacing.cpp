#include "run_pacing.h"

#include <utility>

namespace tamrin {

namespace {

constexpr double kFallbackRefreshRateHz = 60;

}  // namespace

bool RefreshInterval::Due(Clock::time_point now, double refreshRateHz) const {
    if (!lastPresent_)
        return true;
    const double rate = refreshRateHz > 0 ? refreshRateHz : kFallbackRefreshRateHz;
    return now - *lastPresent_ >= std::chrono::duration<double>(1.0 / rate);
}

void RunPacing::Run(Presenting& presenting, RunState& state, TCanvas& surface,
                    FrameLoopHooks choices) {
    choices.triangleDrawn = [&presenting, then = std::move(choices.triangleDrawn)] {
        if (presenting.PresentDue())
            presenting.Present();
        if (then)
            then();
    };
    PrependFrameDone(choices, [this] { ++framesDone_; });
    RunFrameLoop(state, surface, choices);
    presenting.Present();
}

}  // namespace tamrin
