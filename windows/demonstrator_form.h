#pragma once

#include "demonstrator_program.h"
#include "form.h"

#include "accessible.h"
#include "controls.h"
#include "win32.h"

#include <memory>

namespace tamrin::windows::demonstrator {

// Tamrin's window on Win32: borderless, maximised, see-through where it is olive, with the
// explanation, the offset field, the erase switch and the start and exit buttons as Win32
// controls. What the handlers do, draw and write is the program's (demonstrator_program.h).
class TFrmMain final : public TForm, private DemonstratorWindow {
    // First, so that the controls below can refer to its Image1 and Shape1.
    DemonstratorProgram program_{*this, *this};

public:
    TFrmMain();
    ~TFrmMain() override;

    // The controls, in the order the window declares them. Image1 and Shape1 are painted by the
    // window itself, as its background; the others are child windows above it.
    HWND Button1 = nullptr;
    HWND Edit1 = nullptr;
    TImage& Image1 = program_.Image1;
    HWND Panel1 = nullptr;
    HWND Memo = nullptr;
    HWND CheckBox = nullptr;
    TShape& Shape1 = program_.Shape1;
    HWND Button2 = nullptr;

    void FormCreate();

    std::u16string EditText() const override;
    const RunState& Run() const { return program_.Run(); }
    // Tells assistive technology of the run's start and end, and nothing in between.
    void RunAnimation(RunState& state, FrameLoopHooks choices) override;

protected:
    void PaintBackground(TCanvas& canvas) override { program_.PaintBackground(canvas); }
    void ClientResized(int width, int height) override { program_.ClientResized(width, height); }
    void DpiChanged() override { Layout(); }
    void KeyPressed(char16_t key) override { program_.FormKeyPress(key); }
    bool Command(int id, int code) override;
    HBRUSH ControlColor(HWND control, HDC dc) override;

private:
    void CreateControls();
    void DescribeControls();
    AccessibleText FigureText() const;
    void Layout();

    bool EraseChecked() const override;
    void ProcessMessages() override;
    void Terminate() override;
    void InvalidateBackground() override { TForm::InvalidateBackground(); }
    void SavePicture(const PixelGrid& picture, const std::u16string& fileName) override;
    void SetMemoText(const std::u16string& text) override;

    TColor menuBar_ = 0;
    HBRUSH menuBarBrush_ = nullptr;
    HBRUSH memoBrush_ = nullptr;
    HFONT formFont_ = nullptr;
    HFONT memoFont_ = nullptr;
    std::unique_ptr<KeyRouting> keys_;
    int runsGoing_ = 0;  // nested runs counted
    bool ranOnce_ = false;
};

}  // namespace tamrin::windows::demonstrator
