// How long one frame's busy wait takes now, in this process: the yardstick for runs of the
// Windows programs timed from outside (bench/windows_bench.sh runs it under wine just before
// each run). The same loop as run_bench busy-wait: warm-up turns, then the median of samples.
//   busy_wait_bench            prints busy_wait_ms=... busy_wait_min_ms=... busy_wait_max_ms=...
#include "frame_loop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWarmUpBusyWaits = 500;
constexpr int kBusyWaitSamples = 51;

double TimedBusyWaitMs() {
    const auto start = std::chrono::steady_clock::now();
    tamrin::BusyWait(tamrin::kBusyWaitIterations);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

int main() {
    for (int i = 0; i < kWarmUpBusyWaits; ++i)
        tamrin::BusyWait(tamrin::kBusyWaitIterations);
    std::vector<double> samples;
    for (int i = 0; i < kBusyWaitSamples; ++i)
        samples.push_back(TimedBusyWaitMs());
    std::sort(samples.begin(), samples.end());
    std::printf("busy_wait_ms=%.4f busy_wait_min_ms=%.4f busy_wait_max_ms=%.4f\n",
                samples[samples.size() / 2], samples.front(), samples.back());
    return 0;
}
