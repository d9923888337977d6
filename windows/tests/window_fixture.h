#pragma once

#include "application.h"
#include "form.h"
#include "gui_driver.h"
#include "reference_runs.h"

#include "win32.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace tamrin::windows::test {

// A program's window as it starts, shown maximised and active, its runs with their pause, and
// a script of what happens at chosen frames (counted over every run, nested ones included).
template <typename Form>
class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        const auto probed = ReadProbedSizes();
        ASSERT_TRUE(probed) << "no probed sizes in TAMRIN_WINDOWS_REFERENCE: run it through "
                               "windows/tests/run_gui_tests.sh (ctest -R WindowsGui)";
        sizes = *probed;
        Application().SetTitle("Tamrin");
        form = std::make_unique<Form>();
        Application().SetMainWindow(form->Handle());
        form->SetFrameObserverForTesting([this] { OnFrame(); });
    }

    // A new window in place of the test's, as a program's start would make it.
    void Reopen() {
        form.reset();
        form = std::make_unique<Form>();
        Application().SetMainWindow(form->Handle());
        form->SetFrameObserverForTesting([this] { OnFrame(); });
        frames = 0;
    }

    void TearDown() override {
        ReportUnexpectedBoxes();
        form.reset();
        // The tests share the process's one application: one that ended the program leaves
        // the next ones nothing to drive. Ending the program is ProgramTest's, on Tamrin.exe.
        EXPECT_FALSE(Application().Terminated()) << "the test ended the program";
    }

    // Shown, maximised to the size probed on this screen, and active with focus on control.
    bool ShowAndActivate(int width, int height, HWND control) {
        form->ShowMaximized();
        const bool sized =
            PumpUntil([&] { return form->Width() == width && form->Height() == height; }, 60'000);
        EXPECT_TRUE(sized) << "the window is " << form->Width() << " x " << form->Height()
                           << ", the reference " << width << " x " << height;
        return sized && Activate(form->Handle(), control);
    }

    // What the user does at the end of frame `frame` (0-based), before that frame's messages.
    void At(int frame, std::function<void()> action) { actions_[frame] = std::move(action); }

    // Handles messages until a run has started and its handler has returned.
    bool AwaitRunEnd() {
        return PumpUntil([&] { return Application().HandlerDepth() == 0 && frames > 0; }, kHangMs);
    }

    ProbedSizes sizes;
    std::unique_ptr<Form> form;
    int frames = 0;

private:
    void OnFrame() {
        const int frame = frames++;
        const auto action = actions_.find(frame);
        if (action == actions_.end())
            return;
        const std::function<void()> run = std::move(action->second);
        actions_.erase(action);
        run();
    }

    std::map<int, std::function<void()>> actions_;
};

// A length at 96 dpi on this screen, worked out here rather than by the program.
inline int AtScreenDpi(int at96) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return (at96 * dpi + 48) / 96;  // rounded half up, as lengths on the screen are
}

// The colours as the program writes them (0xRRGGBB) from a COLORREF.
inline TColor SystemColor(int index) {
    return FromColorRef(GetSysColor(index));
}

}  // namespace tamrin::windows::test
