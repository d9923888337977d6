// Where a run of the Windows demonstrator spends its time, inside the program as it starts
// (under wine or on Windows): its real window, maximised, a run started by a click on Start.
//   windows_run_bench run [keyed|unkeyed]
// The run's wall time, with the program's own busy waits, against a busy wait timed in this
// process just before and after. keyed (default) is the window as the program makes it;
// unkeyed takes its colour key away first (the window stays layered and opaque), to show what
// the key costs. Prints one line of key=value pairs.
#include "demonstrator_form.h"
#include "frame_loop.h"
#include "run_program.h"

#include "win32.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using tamrin::windows::Application;

double Ms(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double BusyWaitMs() {
    for (int i = 0; i < 200; ++i)
        tamrin::BusyWait(tamrin::kBusyWaitIterations);
    std::vector<double> samples;
    for (int i = 0; i < 51; ++i) {
        const auto start = Clock::now();
        tamrin::BusyWait(tamrin::kBusyWaitIterations);
        samples.push_back(Ms(Clock::now() - start));
    }
    return Median(samples);
}

// Hands the window's pending messages over until it is shown and painted.
void Settle(HWND window) {
    const auto until = Clock::now() + std::chrono::milliseconds(500);
    while (Clock::now() < until || !IsWindowVisible(window)) {
        Application().ProcessMessages();
        Sleep(1);
    }
}

int Usage() {
    std::fprintf(stderr, "usage: windows_run_bench run [keyed|unkeyed]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3)
        return Usage();
    const bool unkeyed = argc == 3 && std::strcmp(argv[2], "unkeyed") == 0;
    if (std::strcmp(argv[1], "run") != 0 ||
        (argc == 3 && !unkeyed && std::strcmp(argv[2], "keyed") != 0))
        return Usage();

    using namespace tamrin::windows;
    const std::unique_ptr<demonstrator::TFrmMain> started = StartProgram<demonstrator::TFrmMain>();
    demonstrator::TFrmMain& form = *started;
    if (unkeyed)
        SetLayeredWindowAttributes(form.Handle(), 0, 255, LWA_ALPHA);
    Settle(form.Handle());

    std::vector<Clock::time_point> frameEnds;
    frameEnds.reserve(7000);
    form.SetFrameObserverForTesting([&] { frameEnds.push_back(Clock::now()); });
    const double waitBefore = BusyWaitMs();
    const auto start = Clock::now();
    SendMessageW(form.Button1, BM_CLICK, 0, 0);
    const double runMs = Ms(Clock::now() - start);
    const double waitAfter = BusyWaitMs();

    std::vector<double> frames;
    for (size_t i = 1; i < frameEnds.size(); ++i)
        frames.push_back(Ms(frameEnds[i] - frameEnds[i - 1]));
    // The frames that take a millisecond more than the typical one: those that present, and
    // whatever else the host took the time for.
    const double typical = Median(frames);
    int slowFrames = 0;
    double slowExcessMs = 0;
    for (double frame : frames) {
        if (frame > typical + 1) {
            ++slowFrames;
            slowExcessMs += frame - typical;
        }
    }
    RECT client{};
    GetClientRect(form.Handle(), &client);
    std::printf("mode=%s window=%s client=%ldx%ld frames=%zu run_ms=%.1f median_frame_ms=%.4f",
                "run", unkeyed ? "unkeyed" : "keyed", client.right, client.bottom, frameEnds.size(),
                runMs, typical);
    std::printf(" slow_frames=%d slow_excess_ms=%.1f", slowFrames, slowExcessMs);
    const double waits = frameEnds.size() * (waitBefore + waitAfter) / 2;
    std::printf(" busy_wait_ms=%.4f busy_wait_after_ms=%.4f ratio=%.4f", waitBefore, waitAfter,
                runMs / waits);
    std::printf("\n");
    return 0;
}
