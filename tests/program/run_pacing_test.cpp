#include "run_pacing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrin {
namespace {

using namespace std::chrono_literals;

TEST(RefreshInterval, APresentIsDueOnceARefreshIntervalHasPassed) {
    RefreshInterval interval;
    const RefreshInterval::Clock::time_point start{};
    EXPECT_TRUE(interval.Due(start, 60)) << "nothing presented yet";
    interval.MarkPresented(start);
    EXPECT_FALSE(interval.Due(start + 10ms, 60));
    EXPECT_TRUE(interval.Due(start + 17ms, 60));
    EXPECT_FALSE(interval.Due(start + 6ms, 144));
    EXPECT_TRUE(interval.Due(start + 7ms, 144));
    // A screen that does not know its rate counts as 60 Hz.
    EXPECT_FALSE(interval.Due(start + 10ms, 0));
    EXPECT_TRUE(interval.Due(start + 17ms, 0));
    interval.MarkPresented(start + 17ms);
    EXPECT_FALSE(interval.Due(start + 30ms, 60)) << "counted from the latest present";
}

// A window system that takes a present at every other triangle, and writes down in what order
// the run's steps come.
class LoggingFront {
public:
    std::vector<std::string>& log;
    RunPacing& pacing;
    int asked = 0;

    LoggingFront(std::vector<std::string>& log, RunPacing& pacing) : log(log), pacing(pacing) {}
    void Present() { log.push_back("present"); }
    bool PresentDue() { return asked++ % 2 == 0; }
    void TriangleShown() { log.push_back("triangle"); }
    void FrameDone() { log.push_back("frame done " + std::to_string(pacing.FramesDone())); }
};

// One with nothing to do but present.
class PlainFront {
public:
    int presents = 0;
    void Present() { ++presents; }
    bool PresentDue() { return false; }
};

class RunPacingTest : public ::testing::Test {
protected:
    PixelBuffer buffer{200, 200};
    TCanvas canvas{buffer};
    RunState state;
    FrameLoopHooks choices;
    std::vector<std::string> log;
    RunPacing pacing;
    LoggingFront presenting{log, pacing};

    void SetUp() override {
        state.h = 0.5;
        state.layout = ComputeFigureLayout(200, 200, state.h);
        canvas.Brush.Style = bsClear;
        choices.busyWaitIterations = 0;
        choices.stopPolicy = StopPolicy::OnRequest;
        choices.frameDone = [this] {
            log.push_back("frame " + std::to_string(pacing.FramesDone()));
            state.StopRequested = pacing.FramesDone() == 3;
        };
    }
};

TEST_F(RunPacingTest, PresentsWhenDueAfterEachTriangleAndOnceAtTheEnd) {
    pacing.Run(presenting, state, canvas, choices);
    EXPECT_EQ(log, (std::vector<std::string>{"present", "triangle", "frame done 1", "frame 1",
                                             "triangle", "frame done 2", "frame 2", "present",
                                             "triangle", "frame done 3", "frame 3", "present"}));
    EXPECT_EQ(presenting.asked, 3) << "asked once a frame";
}

TEST_F(RunPacingTest, CountsTheFramesOfEveryRunOnTheWindow) {
    pacing.Run(presenting, state, canvas, choices);
    EXPECT_EQ(pacing.FramesDone(), 3);
    // A second run on the same window, through a front end without hooks of its own, goes on
    // counting.
    state.t = 0;
    state.StopRequested = false;
    choices.frameDone = [this] { state.StopRequested = pacing.FramesDone() == 5; };
    PlainFront plain;
    pacing.Run(plain, state, canvas, choices);
    EXPECT_EQ(pacing.FramesDone(), 5);
    EXPECT_EQ(plain.presents, 1) << "none due: only the one at the end";
}

}  // namespace
}  // namespace tamrin
