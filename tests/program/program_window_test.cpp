// What both programs do to their window on their own, whatever front end shows it: the
// demonstrator as its window is created, the compact program at the end of a click.

#include "compact_program.h"
#include "demonstrator_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrin {
namespace {

// A window over a small pixel buffer that records what the programs ask of it.
class RecordingWindow final : public RunWindow, public DemonstratorWindow {
public:
    RecordingWindow() : pixels_(160, 120, clWhite), canvas_(pixels_) {}

    TCanvas& Canvas() override { return canvas_; }
    int Width() const override { return pixels_.Width(); }
    int Height() const override { return pixels_.Height(); }
    std::u16string EditText() const override { return u"0,5"; }
    void RunAnimation(RunState& state, FrameLoopHooks choices) override {
        choices.busyWaitIterations = 0;
        RunFrameLoop(state, canvas_, choices);
    }
    void Present() override { presented.push_back(pixels_); }

    bool EraseChecked() const override { return true; }
    void ProcessMessages() override {}
    void Terminate() override {}
    void InvalidateBackground() override {}
    void SavePicture(const PixelGrid&, const std::u16string&) override {}
    void SetMemoText(const std::u16string& text) override { memoTexts.push_back(text); }

    const PixelBuffer& Pixels() const { return pixels_; }

    std::vector<PixelBuffer> presented;  // the surface at every present
    std::vector<std::u16string> memoTexts;

private:
    PixelBuffer pixels_;
    TCanvas canvas_;
};

bool SamePixels(const PixelGrid& a, const PixelGrid& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return false;
    return true;
}

TEST(DemonstratorProgram, FormCreateGivesTheMemoItsTextAndShape1TheMenuBarsColour) {
    RecordingWindow window;
    DemonstratorProgram program(window, window);
    const TColor menuBar = 0x00D1B499;
    program.FormCreate(menuBar);
    EXPECT_EQ(window.memoTexts, std::vector{DemonstratorProgram::Explanation()});
    EXPECT_EQ(program.Shape1.Brush.Color, menuBar);

    // The background: see-through olive in the corners, the menu bar's colour inside.
    PixelBuffer background(40, 30);
    TCanvas canvas(background);
    program.ClientResized(40, 30);
    program.PaintBackground(canvas);
    EXPECT_EQ(background.Pixel(0, 0), DemonstratorProgram::kSeeThroughColor);
    EXPECT_EQ(DemonstratorProgram::kSeeThroughColor, clOlive);
    EXPECT_EQ(background.Pixel(20, 15), menuBar);
}

TEST(CompactProgram, AClickShowsTheEndOfItsRunOnceItIsDrawn) {
    RecordingWindow window;
    CompactProgram program(window);
    program.Button1Click();
    ASSERT_EQ(window.presented.size(), 1u) << "one present, after the run";
    EXPECT_TRUE(SamePixels(window.presented.back(), window.Pixels()))
        << "the final triangles are shown";
}

}  // namespace
}  // namespace tamrin
