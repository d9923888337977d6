#pragma once

#include "frame_loop.h"
#include "image.h"
#include "keys.h"
#include "run_window.h"
#include "shape.h"

#include <string>

namespace tamrin {

// What the demonstrator needs of its window besides a run window's: the erase switch, the
// message loop, and a place for the picture file.
class DemonstratorWindow {
public:
    virtual bool EraseChecked() const = 0;
    // Hands every pending message to its handler, then returns.
    virtual void ProcessMessages() = 0;
    // The program ends once every handler in progress has returned.
    virtual void Terminate() = 0;
    // The background (Image1 and Shape1) comes back at the next turn of the message loop.
    virtual void InvalidateBackground() = 0;
    // Writes the picture as the BMP file fileName, replacing one of that name; throws an
    // exception whose text says why it could not.
    virtual void SavePicture(const PixelGrid& picture, const std::u16string& fileName) = 0;
    // The memo's whole text.
    virtual void SetMemoText(const std::u16string& text) = 0;

protected:
    ~DemonstratorWindow() = default;
};

// Tamrin's program: the handlers of its window and what they draw and write. A front end
// creates the controls, calls the handlers from its events and provides the window.
class DemonstratorProgram {
public:
    DemonstratorProgram(RunWindow& window, DemonstratorWindow& controls);

    // Painted by the window itself as its background: Image1 under Shape1, which fills the
    // client area and hides it but for the rounded corners.
    TImage Image1;
    TShape Shape1;

    // The colour the window is see-through in: its corners show what lies below.
    static constexpr TColor kSeeThroughColor = clOlive;

    // The text FormCreate puts into the memo.
    static std::u16string Explanation();

    // Once the controls are there: Shape1 takes the menu bar's colour (the desktop's or the
    // browser's), the memo the explanation.
    void FormCreate(TColor menuBar);

    void FormKeyPress(char16_t Key);
    void Button1KeyPress(char16_t Key);
    // Enter starts a run, which returns only when it has ended; the key goes on unchanged.
    void Edit1KeyPress(char16_t Key);
    // The animated run, its final composition and the picture file.
    void Button1Click();
    void Button2Click();

    // What a repaint brings back: olive (the see-through colour), Image1's picture where it is
    // not white, and Shape1. canvas is not the window surface's, whose settings must survive.
    void PaintBackground(TCanvas& canvas) const;
    // Image1 and Shape1 fill the client area.
    void ClientResized(int width, int height);

    const RunState& Run() const { return run_; }

private:
    void DrawFinalComposition();
    void SavePicture();

    RunWindow& window_;
    DemonstratorWindow& controls_;
    // The working values of a run, shared by every handler, so that a run started from inside
    // another continues on the same values.
    RunState run_;
};

}  // namespace tamrin
